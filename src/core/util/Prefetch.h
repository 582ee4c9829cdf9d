#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

constexpr size_t kCacheLine = 64;

// Asks for the cache line holding `at` ahead of its use; never faults. An asm statement on
// x86-64, which the compiler keeps: GCC at -O3 has dropped plain prefetch built-ins of an
// unrolled run of lines.
inline void prefetchLine(const void* at)
{
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
#else
    __builtin_prefetch(at);
#endif
}

// Every line of `bytes` bytes from `at`. The addresses are formed as integers: the lines may
// lie past the end of the object (or of the address space), where no pointer may point.
inline void prefetchBytes(const void* at, size_t bytes)
{
    const auto start = reinterpret_cast<uintptr_t>(at);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine)
        prefetchLine(reinterpret_cast<const void*>(start + offset));
}

} // namespace qm
