#include "platform/os/StartupHeap.h"

#include <cstdlib> // defines __GLIBC__

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace qm::os {

void StartupHeap::prepare()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // Large blocks (movie frames, decoded sound) come from the heap, not from a mapping each.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The heap grows in large steps; one block grows it now, and the room it leaves (kept:
    // below the trim threshold) is advised as a whole.
    mallopt(M_TOP_PAD, 64 << 20);
    void* const before = sbrk(0);
    void* const block = std::malloc(48 << 20);
    void* const after = sbrk(0);
    const auto from = reinterpret_cast<std::uintptr_t>(block && block < before ? block : before);
    std::free(block);
    constexpr std::uintptr_t kHugePage = 2 << 20;
    const std::uintptr_t first = (from + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(after) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void StartupHeap::finish()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    // A frame's large blocks (movie frames, decoded sound) are used again rather than given
    // back and faulted in anew each frame; past that, freed heap goes back to the system.
    mallopt(M_TOP_PAD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    malloc_trim(0);
#endif
}

} // namespace qm::os
