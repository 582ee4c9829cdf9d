#include "platform/sound/mixer/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/mixer/Spatializer.h"

namespace qm::sound {

Mixer::Mixer(std::uint32_t rate)
    : primaryFormat(pcmFormat(2, 22050, 8)), rate_(rate)
{
}

std::shared_ptr<Voice> Mixer::addVoice(std::uint32_t flags, const WaveFormat& format, std::uint32_t bytes)
{
    auto voice = std::make_shared<Voice>(nextId_++, flags, format, bytes);
    std::erase_if(voices_, [](const std::weak_ptr<Voice>& v) { return v.expired(); });
    voices_.push_back(voice);
    return voice;
}

void Mixer::loseVoices()
{
    for (const auto& weak : voices_) {
        if (auto voice = weak.lock()) {
            voice->lost = true;
            voice->playing = false;
        }
    }
}

void Mixer::commitDeferred()
{
    if (pendingListener) {
        listener = *pendingListener;
        pendingListener.reset();
    }
    for (const auto& weak : voices_) {
        auto voice = weak.lock();
        if (voice && voice->pending3D) {
            voice->params3D = *voice->pending3D;
            voice->pending3D.reset();
        }
    }
}

void Mixer::mix(std::int16_t* out, std::uint32_t frames)
{
    std::lock_guard lock(mutex_);
    scratch_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (const auto& weak : voices_) {
        auto voice = weak.lock();
        if (voice && voice->playing && !voice->lost && voice->frameCount() > 0) {
            voice->render(scratch_.data(), frames, voiceGains(*voice, listener, rate_));
        }
    }
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(scratch_[i]), -32768L, 32767L));
    }
}

} // namespace qm::sound
