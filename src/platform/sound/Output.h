#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/sound/Records.h"
#include "platform/sound/Result.h"

namespace qm::sound {

class Mixer;

// Where a device's mixed sound goes: 16-bit stereo frames at the output's rate. The real
// backend plays them (SdlOutput), the test backend keeps them (MemoryOutput). Owned by its
// device; created and started on the thread that creates the device.
class Output {
public:
    virtual ~Output() = default;

    virtual const char* name() const = 0;
    // NODRIVER when the output cannot be opened.
    virtual Result open() = 0;
    // Frames per second of the mix; known once open.
    virtual std::uint32_t rate() const = 0;
    // What the device reports about itself.
    virtual DeviceCaps caps() const = 0;
    // From now on the output takes its frames from the mixer.
    virtual void start(std::shared_ptr<Mixer> mixer) = 0;
    // An output without a clock of its own (the memory one) mixes this much more time; a real
    // device plays on its own clock and ignores it.
    virtual void advance(double /*seconds*/) {}
    // True for an output that mixes only when advanced, so on the program's frame clock.
    virtual bool framed() const { return false; }
    // Asks the output to mix on the program's frame clock (advance) instead of its own, as a
    // fixed clock wants; answers whether it does. Before open.
    virtual bool followFrameClock() { return framed(); }
};

// The output of the given backend name ("sdl", "memory"); null for another name.
std::unique_ptr<Output> createOutput(std::string_view backend);

// A software-only device: every format and rate, no hardware buffers.
DeviceCaps softwareCaps();

} // namespace qm::sound
