#pragma once

#include <atomic>
#include <cstdint>

namespace qm {

class EngineCore;

// The message loop. This program runs it on the main thread: the loop thread and
// its three events never exist.
class MainLoop {
public:
    MainLoop();
    virtual ~MainLoop() = default;
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    virtual bool isReady() = 0;
    virtual void frame() = 0;
    virtual void idle() = 0;
    virtual void releaseDevice() = 0;

    // Pumps the window's messages and runs a frame whenever none waits, until the run
    // state turns non-negative or a quit is posted.
    void run(EngineCore& engine);
    // Signals the loop thread to stop; with no thread (always, here) does nothing.
    void stopThread();
    // A quit message: the loop ends after its current pass. Any thread may post it.
    void postQuit() { quitPosted_.store(true); }
    bool quitPosted() const { return quitPosted_.load(); }

private:
    void pass(EngineCore& engine);
    void framePass(EngineCore& engine);

    void* thread_ = nullptr;
    uint64_t ownerThreadId_ = 0;
    void* stopEvent_ = nullptr;
    void* frameEvent_ = nullptr;
    void* startEvent_ = nullptr;
    std::atomic<bool> quitPosted_{false};
};

} // namespace qm
