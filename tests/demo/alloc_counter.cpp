// The counting allocator behind alloc_counter.h.
#include "tests/demo/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Replaces the global new and delete so that allocations can be counted between a start and a stop
// call. Every form of new goes through allocate, which counts only while the flag is set; delete
// is not counted. Both variables are atomic because any thread may allocate.
std::atomic<bool> countAllocations{false};
std::atomic<int> allocations{0};

void* allocate(std::size_t size) noexcept
{
    if (countAllocations)
        ++allocations;
    // malloc(0) may return null, which would look like a failed allocation.
    return std::malloc(size ? size : 1);
}
} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
#pragma GCC diagnostic pop

void startCountingAllocations()
{
    // Cleared before the flag is set, so nothing counted after the start is lost.
    allocations = 0;
    countAllocations = true;
}

int stopCountingAllocations()
{
    // Counting stops before the total is read.
    countAllocations = false;
    return allocations.load();
}
