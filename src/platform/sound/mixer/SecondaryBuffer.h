#pragma once

#include <memory>
#include <string>

#include "platform/sound/Buffer.h"
#include "platform/sound/mixer/Mixer.h"
#include "platform/sound/mixer/Voice.h"

namespace qm::sound {

// A secondary buffer: a voice of the mixer. Each call takes the mixer's lock (any thread).
class SecondaryBuffer final : public Buffer {
public:
    SecondaryBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice);
    // Stops the voice: a 3D buffer may still hold it, but nothing is heard from it any more.
    ~SecondaryBuffer() override;
    SecondaryBuffer(const SecondaryBuffer&) = delete;
    SecondaryBuffer& operator=(const SecondaryBuffer&) = delete;

    Result getCurrentPosition(std::uint32_t* play, std::uint32_t* write) override;
    Result setCurrentPosition(std::uint32_t position) override;
    Result getFormat(WaveFormat& out) override;
    Result setFormat(const WaveFormat& format) override;
    Result getStatus(std::uint32_t& out) override;
    Result getVolume(std::int32_t& out) override;
    Result setVolume(std::int32_t volume) override;
    Result getPan(std::int32_t& out) override;
    Result setPan(std::int32_t pan) override;
    Result getFrequency(std::uint32_t& out) override;
    Result setFrequency(std::uint32_t frequency) override;
    Result lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& out, std::uint32_t flags) override;
    Result unlock(const LockedRegion& region) override;
    Result play(std::uint32_t flags) override;
    Result stop() override;
    Result restore() override;
    Result get3DBuffer(std::unique_ptr<Buffer3D>& out) override;
    Result getListener(std::unique_ptr<Listener>& out) override;

private:
    // The hook's answer for this call (its text from `describe()`, made only for a hook),
    // or CONTROLUNAVAIL when `control` is missing.
    template <typename Describe>
    Result begin(Describe describe, std::uint32_t control = 0);
    Result begin(const char* call, std::uint32_t control = 0);
    template <typename T>
    Result readControl(const char* call, std::uint32_t control, T Voice::*field, T& out);
    // Stores `value` when `valid`, else INVALIDPARAM.
    template <typename T>
    Result writeControl(const char* call, std::uint32_t control, T Voice::*field, T value, bool valid);

    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<Voice> voice_;
    std::string name_;
};

} // namespace qm::sound
