#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/Records.h"
#include "platform/sound/Result.h"
#include "platform/sound/mixer/Voice.h"

namespace qm::sound {

// The software mixer behind a device: its voices, the primary format, the listener and the
// cooperative level, behind one lock. Buffers, listeners and 3D buffers take the lock for each
// call (any thread); the output's thread takes it for each mix. Lock order: the engine's own
// sound lock, then this one, then the test output's; nothing under this lock waits on another
// thread, so the audio thread waits at most for one call.
class Mixer {
public:
    // A test hook told of every call before it runs; an answer other than Ok is given instead.
    using CallHook = std::function<Result(const std::string& call)>;

    explicit Mixer(std::uint32_t rate);

    std::mutex& mutex() { return mutex_; }
    std::uint32_t rate() const { return rate_; }

    // Mixes `frames` stereo frames into `out` and advances every playing voice. Takes the lock.
    void mix(std::int16_t* out, std::uint32_t frames);

    // The rest expect the lock held.
    // The hook's answer for a call. Its text, which `describe()` gives, is made only for a
    // hook: without one, nobody reads it.
    template <typename Describe>
    Result check(Describe describe)
    {
        return hook_ ? hook_(describe()) : Result::Ok;
    }
    Result check(const char* call)
    {
        return hook_ ? hook_(call) : Result::Ok;
    }
    void setHook(CallHook hook) { hook_ = std::move(hook); }
    std::shared_ptr<Voice> addVoice(std::uint32_t flags, const WaveFormat& format, std::uint32_t bytes);
    // Every voice is lost: stopped, and refusing play and lock until restored.
    void loseVoices();
    void commitDeferred();

    std::uint32_t level = 0;
    WaveFormat primaryFormat;
    bool primaryPlaying = false;
    ListenerParameters listener;
    std::optional<ListenerParameters> pendingListener;

private:
    std::mutex mutex_;
    std::uint32_t rate_;
    std::uint32_t nextId_ = 1;
    std::vector<std::weak_ptr<Voice>> voices_;
    std::vector<float> scratch_;
    CallHook hook_;
};

} // namespace qm::sound
