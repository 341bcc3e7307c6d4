#pragma once

namespace test_support
{
    // Counts the heap allocations made on the calling thread while it is alive,
    // so a test can check that audio processing allocates nothing.
    class ScopedAllocationCount
    {
    public:
        ScopedAllocationCount();
        ~ScopedAllocationCount();

        long count() const;

    private:
        long startCount;
        bool wasCounting;
    };
}
