#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/Output.h"

namespace qm::sound {

// The real backend: the default audio device of SDL2 at 44100 Hz, 16-bit stereo, or SDL's
// silent dummy driver when no device opens. SDL's audio thread pulls each block from the
// mixer; the mixer's lock keeps it apart from the engine's threads. Created, started and
// destroyed on one thread (the main thread).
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

private:
    bool openDevice();
    static void pull(void* self, std::uint8_t* stream, int length);

    std::uint32_t device_ = 0; // SDL's device id, 0 when not open
    std::uint32_t rate_ = 44100;
    std::shared_ptr<Mixer> mixer_;
};

} // namespace qm::sound
