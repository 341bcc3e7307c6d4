/*
 * Every global new and delete goes through malloc and free, and allocate counts each call made
 * while this thread's flag is on. ScopedAllocationCount turns the flag on for its lifetime and
 * restores the old flag afterwards, so scopes can nest. The counter is never reset, so an outer
 * scope's count includes what inner scopes saw.
 */
#include "tests/common/AllocationCounter.h"

#include <cstdlib>
#include <new>

// Replacing the global allocation functions is how a test can see allocations
// made deep inside JUCE or the standard library, not just our own.
namespace
{
    thread_local bool counting = false;
    thread_local long allocations = 0;

    void* allocate (std::size_t size)
    {
        if (counting)
            ++allocations;

        // malloc(0) may return null, so a size of 0 is raised to 1 to get a distinct non-null
        // pointer.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn allocate's bad_alloc into a null result.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
// Every replaced new allocates with malloc, so free is the matching release.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

test_support::ScopedAllocationCount::ScopedAllocationCount()
    : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

test_support::ScopedAllocationCount::~ScopedAllocationCount()
{
    counting = wasCounting;
}

long test_support::ScopedAllocationCount::count() const
{
    // A counter of 5 at construction and 8 now gives 3.
    return allocations - startCount;
}
