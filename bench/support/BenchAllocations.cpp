/*
 * Replaces the global operator new and delete to count heap requests. Plain requests go through
 * counted and over-aligned ones through countedAligned, and both raise one shared counter before
 * asking the C heap. The deletes only free, so the count never falls, and a caller measures work
 * by subtracting two readings.
 */
#include "BenchAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> allocations{0};

void* counted(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which operator new would take for exhaustion and throw.
    return std::malloc(size ? size : 1);
}

void* countedAligned(std::size_t size, std::align_val_t align)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::size_t(align);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 20 bytes at
    // alignment 16 become 32.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

} // namespace

namespace qm::bench {

uint64_t allocationCount()
{
    return allocations.load(std::memory_order_relaxed);
}

} // namespace qm::bench

void* operator new(std::size_t size)
{
    if (void* p = counted(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    // Forwards instead of counting here, so an array request counts once.
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return counted(size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    if (void* p = countedAligned(size, align))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return operator new(size, align);
}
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
void operator delete(void* p, std::align_val_t) noexcept
{
    // Memory from aligned_alloc is released by plain free, so the alignment is not needed.
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
