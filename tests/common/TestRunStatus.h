#pragma once

#include <gtest/gtest.h>

namespace test_support
{
    // What a test executable's main returns once gtest has run. A run in which
    // tests skipped themselves and none failed exits with TALVANO_TEST_SKIP_CODE,
    // which ctest (SKIP_RETURN_CODE, tests/CMakeLists.txt) lists as Skipped: a
    // test that could not run has checked nothing and must not read as Passed.
    // Any failure keeps gtest's failing status, so a skip never hides one.
    inline int runStatus (int gtestResult)
    {
        if (gtestResult == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
            return TALVANO_TEST_SKIP_CODE;

        return gtestResult;
    }
}
