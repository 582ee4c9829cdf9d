#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/Buffer3D.h"
#include "platform/sound/Listener.h"
#include "platform/sound/Records.h"
#include "platform/sound/Result.h"

namespace qm::sound {

// A locked region: part2 is set when the region wraps past the buffer's end and goes on from
// its start.
struct LockedRegion {
    void* part1 = nullptr;
    std::uint32_t size1 = 0;
    void* part2 = nullptr;
    std::uint32_t size2 = 0;
};

// A sound buffer: the primary buffer (format, looping play, the listener) or a secondary
// buffer of PCM data that the mixer plays. Destroying it releases it. Positions and sizes are
// in bytes. Any thread: every call is serialised with the mixer, so the streaming thread may
// lock and fill a buffer while the audio thread mixes it and the main thread sets its volume.
class Buffer {
public:
    virtual ~Buffer() = default;

    // Play and write cursors; either may be null. The write cursor is where data may safely
    // be written: a little ahead of the play cursor while playing, equal to it when stopped.
    virtual Result getCurrentPosition(std::uint32_t* play, std::uint32_t* write) = 0;
    // Sets the play cursor (rounded down to a whole frame); INVALIDPARAM past the end.
    virtual Result setCurrentPosition(std::uint32_t position) = 0;
    virtual Result getFormat(WaveFormat& out) = 0;
    // Primary buffer only (INVALIDCALL otherwise), at cooperative level Priority or above.
    virtual Result setFormat(const WaveFormat& format) = 0;
    // status:: bits.
    virtual Result getStatus(std::uint32_t& out) = 0;

    // Hundredths of a decibel, VolumeMin..VolumeMax; needs bufcaps::CtrlVolume.
    virtual Result getVolume(std::int32_t& out) = 0;
    virtual Result setVolume(std::int32_t volume) = 0;
    // PanLeft..PanRight; needs bufcaps::CtrlPan.
    virtual Result getPan(std::int32_t& out) = 0;
    virtual Result setPan(std::int32_t pan) = 0;
    // Samples per second, FrequencyMin..FrequencyMax or FrequencyOriginal; needs CtrlFrequency.
    virtual Result getFrequency(std::uint32_t& out) = 0;
    virtual Result setFrequency(std::uint32_t frequency) = 0;

    // Hands out `bytes` from `offset` (lockflags:: may take the write cursor or the whole
    // buffer) as one or two parts. The parts are a copy of the buffer's bytes, written back
    // at unlock, so the mixer never reads a half-written region. BUFFERLOST when lost.
    virtual Result lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& out, std::uint32_t flags) = 0;
    // Writes back size1 and size2 bytes of the parts a lock handed out; INVALIDPARAM for
    // parts no lock handed out or sizes above theirs.
    virtual Result unlock(const LockedRegion& region) = 0;

    // Starts from the play cursor; play::Looping wraps at the end, otherwise the buffer stops
    // there with its cursor back at 0. The primary buffer must be played looping.
    virtual Result play(std::uint32_t flags) = 0;
    // Stops, keeping the play cursor.
    virtual Result stop() = 0;
    // Gives a lost buffer its memory back (zeroed); its data must be written again.
    virtual Result restore() = 0;

    // Secondary buffers made with bufcaps::Ctrl3D; NOINTERFACE otherwise.
    virtual Result get3DBuffer(std::unique_ptr<Buffer3D>& out) = 0;
    // Primary buffers made with bufcaps::Ctrl3D; NOINTERFACE otherwise.
    virtual Result getListener(std::unique_ptr<Listener>& out) = 0;
};

} // namespace qm::sound
