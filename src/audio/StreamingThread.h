#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qm {

class SoundSystem;

// The one extra thread of the program: every 50 ms it takes the sound lock by the spin rule
// and runs one streaming cycle of the sound sources, until the sound system stops running.
// The first cycle waits for the start signal.
class StreamingThread {
public:
    explicit StreamingThread(SoundSystem& system);
    // Joins when still joinable.
    ~StreamingThread();
    StreamingThread(const StreamingThread&) = delete;
    StreamingThread& operator=(const StreamingThread&) = delete;

    // Lets the cycles begin; never reset.
    void signalStart();
    // Waits for the thread to end; the owner has cleared the running flag under the lock.
    void join();

    // One cycle's work with the lock held; an exception is reported as a crash with the
    // context "decoding sound buffers" and the cycle ends.
    static void runCycle(SoundSystem& system);

private:
    void run();
    void waitForStart();

    SoundSystem& system_;
    std::mutex startMutex_;
    std::condition_variable startSignal_;
    bool started_ = false;
    std::thread thread_;
};

} // namespace qm
