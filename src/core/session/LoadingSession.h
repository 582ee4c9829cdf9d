#pragma once

#include <cstdint>
#include <mutex>

namespace qm {

// What resource loading needs of the game session, which sits above the loaders:
// the loading-progress display and the loader lock around device allocations.
class LoadingSession {
public:
    static constexpr int32_t kRedrawStage = 16;
    static constexpr int32_t kNoStage = 17;

    virtual ~LoadingSession() = default;

    // Advances stage 0..15 to fraction 0..1; stage 16 only redraws.
    virtual void updateProgress(int32_t stage, float fraction) = 0;
    virtual std::recursive_mutex& loaderLock() = 0;
};

} // namespace qm
