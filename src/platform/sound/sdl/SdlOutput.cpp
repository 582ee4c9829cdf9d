#include "platform/sound/sdl/SdlOutput.h"

#include <SDL.h>

#include "platform/sound/mixer/Mixer.h"

namespace qm::sound {

SdlOutput::~SdlOutput()
{
    if (device_ != 0) {
        // Returns once the audio thread has left the mixer.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlOutput::openDevice()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate_);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    // On the frame clock the device plays the queue the frames fill.
    want.callback = framed_ ? nullptr : &SdlOutput::pull;
    want.userdata = framed_ ? nullptr : this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our format to the device's.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

Result SdlOutput::open()
{
    if (openDevice()) {
        return Result::Ok;
    }
    // No sound device: play into SDL's silent driver, as the window goes offscreen.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return openDevice() ? Result::Ok : Result::NoDriver;
}

void SdlOutput::start(std::shared_ptr<Mixer> mixer)
{
    mixer_ = std::move(mixer);
    SDL_PauseAudioDevice(device_, 0);
}

bool SdlOutput::followFrameClock()
{
    framed_ = device_ == 0;
    return framed_;
}

void SdlOutput::advance(double seconds)
{
    if (!framed_ || !mixer_)
        return;
    const std::uint32_t frames = advanced_.take(seconds, rate_);
    if (frames == 0)
        return;
    block_.resize(static_cast<std::size_t>(frames) * 2);
    mixer_->mix(block_.data(), frames);
    const auto limit = static_cast<std::uint32_t>(kQueueSeconds * rate_) * 2 * sizeof(std::int16_t);
    if (SDL_GetQueuedAudioSize(device_) < limit)
        SDL_QueueAudio(device_, block_.data(), static_cast<std::uint32_t>(block_.size() * sizeof(std::int16_t)));
}

void SdlOutput::pull(void* self, std::uint8_t* stream, int length)
{
    auto* output = static_cast<SdlOutput*>(self);
    const auto frames = static_cast<std::uint32_t>(length) / (2 * sizeof(std::int16_t));
    if (output->mixer_) {
        output->mixer_->mix(reinterpret_cast<std::int16_t*>(stream), frames);
    } else {
        SDL_memset(stream, 0, static_cast<std::size_t>(length));
    }
}

} // namespace qm::sound
