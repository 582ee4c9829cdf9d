/*
 * Holds the sample data of one sound buffer and mixes it, resampled, into a stereo float block.
 * The fractional frame position drives the code: render reads the frames around it, moves it by
 * the step and wraps or stops at the end, and the two cursors turn it into byte offsets.
 */
#include "platform/sound/mixer/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::sound {

Voice::Voice(std::uint32_t id, std::uint32_t flags, const WaveFormat& format, std::uint32_t bytes)
    : id(id), flags(flags), format(format), data(bytes, format.bitsPerSample == 8 ? 0x80 : 0)
{
}

std::uint32_t Voice::playCursor() const
{
    return static_cast<std::uint32_t>(position) * format.blockAlign;
}

std::uint32_t Voice::writeCursor() const
{
    if (!playing) {
        return playCursor();
    }
    // The mixer may read ahead by its interpolation frame; keep 10 ms more of margin.
    std::uint32_t frames = frameCount();
    // The cap of frames - 1 keeps the lead below one full turn. At 44100 Hz, 1000 frames and
    // position 900, the lead is 442, giving frame 342 after the wrap, or byte 1368 with 4-byte
    // frames.
    std::uint32_t lead = std::min(playRate() / 100 + 1, frames - 1);
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(position) + lead) % frames) * format.blockAlign;
}

BufferParameters3D& Voice::pending3DForChange()
{
    // Only the first deferred change copies the current parameters; later ones add to the same
    // copy.
    if (!pending3D) {
        pending3D = params3D;
    }
    return *pending3D;
}

float Voice::sample(std::uint32_t frame, int channel) const
{
    std::size_t at = static_cast<std::size_t>(frame) * format.blockAlign;
    if (format.channels == 2) {
        at += static_cast<std::size_t>(channel) * (format.bitsPerSample / 8);
    }
    if (format.bitsPerSample == 8) {
        // Scales 8-bit data to the 16-bit range: 0x80 gives 0, 255 gives 32512 and 0 gives -32768.
        return static_cast<float>((static_cast<int>(data[at]) - 128) * 256);
    }
    std::int16_t value;
    std::memcpy(&value, &data[at], sizeof value);
    return static_cast<float>(value);
}

void Voice::render(float* mix, std::uint32_t count, const VoiceGains& gains)
{
    const std::uint32_t total = frameCount();
    for (std::uint32_t i = 0; i < count && playing; ++i) {
        const auto index = static_cast<std::uint32_t>(position);
        const double frac = position - index;
        const std::uint32_t next = index + 1 < total ? index + 1 : (looping ? 0 : index);
        for (int channel = 0; channel < 2; ++channel) {
            float a = sample(index, channel);
            if (frac > 0.0) {
                a += static_cast<float>((sample(next, channel) - a) * frac);
            }
            mix[2 * i + channel] += a * (channel == 0 ? gains.left : gains.right);
        }
        position += gains.step;
        if (position >= total) {
            if (looping) {
                // Keeps the overshoot so that the loop stays in time: 1001.5 of 1000 frames
                // becomes 1.5.
                position = std::fmod(position, total);
            } else {
                playing = false;
                position = 0.0;
            }
        }
    }
}

} // namespace qm::sound
