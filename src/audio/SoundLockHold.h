#pragma once

#include "audio/SoundSystem.h"

namespace qm {

// Holds the sound lock for a scope, taken by the spin rule.
class SoundLockHold {
public:
    explicit SoundLockHold(SoundSystem& system) : system_(system) { system_.spinLock(); }
    ~SoundLockHold() { system_.lock().unlock(); }
    SoundLockHold(const SoundLockHold&) = delete;
    SoundLockHold& operator=(const SoundLockHold&) = delete;

private:
    SoundSystem& system_;
};

} // namespace qm
