#pragma once

#include <cstddef>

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

// Every line of `bytes` bytes from `at`.
inline void prefetchBytes(const void* at, size_t bytes)
{
    const char* p = static_cast<const char*>(at);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine)
        prefetchLine(p + offset);
}

} // namespace qm
