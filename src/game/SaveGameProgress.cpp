// The loading progress of the game session: one value 0..1 from the stages the resource
// sweeps report, the script handlers around it and the loading screen's frames.
#include "game/SaveGame.h"

#include "core/log/Log.h"
#include "game/SessionHooks.h"

#include <array>
#include <chrono>
#include <thread>

namespace qm {

namespace {

// The stages' weights; they add up to 1.
constexpr std::array<double, 15> kStageWeights = {0.0, 0.4,  0.04, 0.0, 0.0, 0.0, 0.0, 0.0,
                                                  0.005, 0.005, 0.05, 0.0, 0.0, 0.0, 0.5};
constexpr float kProgressStep = 0.001f;

double stageSum(int32_t stage, float fraction)
{
    if (stage < 0 || stage >= int32_t(kStageWeights.size()))
        return 0.0;
    double sum = 0.0;
    for (int32_t i = 0; i < stage; ++i)
        sum += kStageWeights[size_t(i)];
    return sum + double(fraction) * kStageWeights[size_t(stage)];
}

// The session lock is taken by trying, with 5 ms sleeps between tries.
std::unique_lock<std::recursive_mutex> takeLock(std::recursive_mutex& lock)
{
    std::unique_lock<std::recursive_mutex> held(lock, std::try_to_lock);
    while (!held.owns_lock()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        held.try_lock();
    }
    return held;
}

} // namespace

void SaveGame::callEvent(const std::string& handler, const char* missing)
{
    if (handler.empty()) {
        Log::scriptError("%s", missing);
        return;
    }
    if (hooks_)
        hooks_->callHandler(handler);
}

void SaveGame::updateProgress(int32_t stage, float fraction)
{
    if (!(flags & kProgressRunning))
        return;
    bool changed = false;
    if (stage != kRedrawStage) {
        const float sum = float(stageSum(stage, fraction));
        if (sum - progress_ >= kProgressStep) {
            progress_ = sum;
            changed = true;
        }
    }
    const auto held = takeLock(loaderLock_);
    if (hooks_)
        hooks_->setScriptsDisabled(false);
    if (changed)
        callEvent(onProgress, "Event [game.onProgress] NOT initialized");
    redrawProgress();
    if (hooks_)
        hooks_->setScriptsDisabled(true);
}

void SaveGame::redrawProgress()
{
    const auto held = takeLock(loaderLock_);
    if (hooks_)
        hooks_->redrawProgress();
}

void SaveGame::startProgress()
{
    flags |= kProgressRunning;
    progress_ = -1.0f;
    if (hooks_)
        hooks_->setScriptsDisabled(false);
    callEvent(onStartProgress, "Event [game.onStartProgress] not initialized");
    if (hooks_)
        hooks_->setScriptsDisabled(true);
    updateProgress(0, 0.0f);
}

void SaveGame::finishProgress()
{
    // Every start gets exactly one finish, whatever path a failed load takes.
    if (!(flags & kProgressRunning))
        return;
    progress_ = -1.0f;
    loading_ = false;
    if (hooks_) {
        if (!restoring_)
            hooks_->finishLoadingStep();
        hooks_->setScriptsDisabled(false);
    }
    callEvent(onFinishProgress, "Event [game.onFinishProgress] not initialized");
    flags &= ~kProgressRunning;
}

void SaveGame::fireStartReload()
{
    progress_ = 0.0f;
    callEvent(onStartReload, "Event [game.onStartReload] NOT initialized");
}

void SaveGame::fireFinishReload()
{
    callEvent(onFinishReload, "Event [game.onFinishReload] NOT initialized");
}

} // namespace qm
