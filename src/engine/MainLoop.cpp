/*
 * Runs the message loop: each pass handles one window message, sleeps while the window is
 * inactive, or runs one frame and then dispatches script events. run() repeats passes while the
 * run state is negative and no quit is posted.
 */
#include "engine/MainLoop.h"

#include "core/crash/GuardedCall.h"
#include "engine/EngineCore.h"
#include "engine/ThisMainWindow.h"
#include "core/time/TimeManager.h"

#include <pthread.h>

#include <chrono>
#include <thread>

namespace qm {

MainLoop::MainLoop() : ownerThreadId_(uint64_t(pthread_self())) {}

void MainLoop::run(EngineCore& engine)
{
    guardedRun("Exception at game loop", [&] {
        while (engine.runState < 0) {
            // A posted quit ends the loop too: the window's close and a render device
            // that cannot be restored post one.
            if (quitPosted()) {
                engine.runState = 1;
                break;
            }
            pass(engine);
        }
    });
}

void MainLoop::pass(EngineCore& engine)
{
    ThisMainWindow& window = *engine.mainWindow;
    // Only one message is taken per pass, so waiting messages all go before the next frame and the
    // quit flag is checked between them.
    if (window.pumpMessage())
        return;
    if (!window.active) {
        engine.time->resetWorldClock();
        // Limits an inactive window to about two passes a second instead of spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return;
    }
    guardedRun("Exception at main loop", [&] { framePass(engine); });
}

void MainLoop::framePass(EngineCore& engine)
{
    if (!thread_)
        idle();
    frame();
    engine.dispatchScriptEvents();
}

void MainLoop::stopThread()
{
    if (!thread_)
        return;
    thread_ = stopEvent_ = frameEvent_ = startEvent_ = nullptr;
}

} // namespace qm
