#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sound/Records.h"

namespace qm::sound {

// Left and right gains and the resampling step (source frames per output frame).
struct VoiceGains {
    float left = 1.0f;
    float right = 1.0f;
    double step = 1.0;
};

// A region handed out by a lock, waiting for its unlock.
struct Staging {
    std::uint32_t offset = 0;
    std::uint32_t size1 = 0;
    std::uint32_t size2 = 0;
    std::unique_ptr<std::uint8_t[]> bytes;
};

// One secondary buffer as the mixer sees it. Every member is guarded by the mixer's lock.
struct Voice {
    Voice(std::uint32_t id, std::uint32_t flags, const WaveFormat& format, std::uint32_t bytes);

    std::uint32_t frameCount() const { return static_cast<std::uint32_t>(data.size() / format.blockAlign); }
    std::uint32_t playCursor() const;
    std::uint32_t writeCursor() const;
    // The frequency the data plays at.
    std::uint32_t playRate() const { return frequency != 0 ? frequency : format.samplesPerSec; }
    // Adds `count` frames of this voice to a stereo float mix and advances it.
    void render(float* mix, std::uint32_t count, const VoiceGains& gains);
    // The 3D parameters the next deferred change starts from.
    BufferParameters3D& pending3DForChange();

    std::uint32_t id;
    std::uint32_t flags;
    WaveFormat format;
    std::vector<std::uint8_t> data;
    std::int32_t volume = 0;
    std::int32_t pan = 0;
    std::uint32_t frequency = 0;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    double position = 0.0; // in frames
    BufferParameters3D params3D;
    std::optional<BufferParameters3D> pending3D;
    std::list<Staging> locks;

private:
    float sample(std::uint32_t frame, int channel) const;
};

} // namespace qm::sound
