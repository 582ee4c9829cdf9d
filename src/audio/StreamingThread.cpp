#include "audio/StreamingThread.h"

#include "audio/SoundPackages.h"
#include "audio/SoundSystem.h"
#include "core/crash/GuardedCall.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"

#include <chrono>

namespace qm {

namespace {
constexpr auto kCyclePause = std::chrono::milliseconds(50);
}

StreamingThread::StreamingThread(SoundSystem& system) : system_(system), thread_([this] { run(); }) {}

StreamingThread::~StreamingThread()
{
    join();
}

void StreamingThread::signalStart()
{
    {
        std::lock_guard hold(startMutex_);
        started_ = true;
    }
    startSignal_.notify_all();
}

void StreamingThread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void StreamingThread::waitForStart()
{
    std::unique_lock hold(startMutex_);
    startSignal_.wait(hold, [this] { return started_; });
}

void StreamingThread::run()
{
    for (;;) {
        waitForStart();
        system_.spinLock();
        // The scope guard gives the lock back however the cycle ends.
        std::unique_lock hold(system_.lock(), std::adopt_lock);
        if (!system_.running())
            return;
        runCycle(system_);
        hold.unlock();
        std::this_thread::sleep_for(kCyclePause);
    }
}

void StreamingThread::runCycle(SoundSystem& system)
{
    try {
        guardedRun("decoding sound buffers", [&system] { system.packages().update(system.captureStep()); });
    } catch (...) {
        // Only the first crash of a run is reported; later ones end the cycle all the same.
        Log::systemError("Exception at %s", "decoding sound buffers");
    }
}

} // namespace qm
