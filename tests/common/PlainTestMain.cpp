#include "tests/common/TestRunStatus.h"

#include <gtest/gtest.h>

// gtest entry point for the JUCE-free test executables.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return test_support::runStatus (RUN_ALL_TESTS());
}
