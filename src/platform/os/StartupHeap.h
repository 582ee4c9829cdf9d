#pragma once

namespace qm::os {

// The C library's heap set up for start-up, before the engine allocates: large blocks
// (inflated packages, surfaces, the GL driver's work) stay in the heap instead of being
// mapped and unmapped each time, and the heap's first hundred megabytes lie on transparent
// huge pages where the kernel offers them, so first touching them faults once per 2 MiB
// instead of once per 4 KiB. finish(), once start-up is over, gives back what start-up
// left free and keeps at most 32 MiB of freed heap from then on, instead of 256 MiB; large
// blocks stay in the heap. Both do nothing on other C libraries or under a sanitizer's
// allocator.
class StartupHeap {
public:
    static void prepare();
    static void finish();
};

} // namespace qm::os
