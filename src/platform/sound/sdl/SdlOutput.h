#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/FrameCarry.h"
#include "platform/sound/Output.h"

namespace qm::sound {

// The real backend: the default audio device of SDL2 at 44100 Hz, 16-bit stereo, or SDL's
// silent dummy driver when no device opens. SDL's audio thread pulls each block from the
// mixer; the mixer's lock keeps it apart from the engine's threads. On the program's frame
// clock the frames mix instead (advance, on the main thread) and the device plays what they
// queued, at most kQueueSeconds of it: a sound lasts its length in frames however fast they
// run. Created, started and destroyed on one thread (the main thread).
class SdlOutput final : public Output {
public:
    SdlOutput() = default;
    ~SdlOutput() override;
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    const char* name() const override { return "sdl"; }
    Result open() override;
    std::uint32_t rate() const override { return rate_; }
    DeviceCaps caps() const override { return softwareCaps(); }
    void start(std::shared_ptr<Mixer> mixer) override;
    void advance(double seconds) override;
    bool framed() const override { return framed_; }
    bool followFrameClock() override;

    // What the device may have queued on the frame clock; frames mixed beyond it are dropped.
    static constexpr double kQueueSeconds = 0.25;

private:
    bool openDevice();
    static void pull(void* self, std::uint8_t* stream, int length);

    std::uint32_t device_ = 0; // SDL's device id, 0 when not open
    std::uint32_t rate_ = 44100;
    std::shared_ptr<Mixer> mixer_;
    bool framed_ = false;
    FrameCarry advanced_;
    std::vector<std::int16_t> block_;
};

} // namespace qm::sound
