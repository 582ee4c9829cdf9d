#pragma once

#include <mutex>

namespace qm {

struct FrameTimeStep;

class SoundSystem {
public:
    std::recursive_mutex& lock();

    // What the engine uses of the sound system. Seam until sound is built: no device
    // and no streaming thread.
    bool start();
    void update(const FrameTimeStep& step);
    void shutdown();
    bool started() const { return started_; }

private:
    std::recursive_mutex lock_;
    bool started_ = false;
};

} // namespace qm
