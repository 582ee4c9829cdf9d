#pragma once

#include <memory>
#include <string>

#include "platform/sound/Buffer.h"
#include "platform/sound/mixer/Mixer.h"

namespace qm::sound {

// The primary buffer: the mix's format as set and reported, its looping play and the
// listener. It holds no data of its own. Each call takes the mixer's lock (any thread).
class PrimaryBuffer final : public Buffer {
public:
    PrimaryBuffer(std::shared_ptr<Mixer> mixer, std::uint32_t flags);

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
    // Takes the lock and asks the hook; answers `otherwise` when the hook lets the call go on.
    Result refuse(const std::string& call, Result otherwise);
    // Volume, pan and frequency of the primary buffer are not rendered.
    Result control(const std::string& call, std::uint32_t flag);

    std::shared_ptr<Mixer> mixer_;
    std::uint32_t flags_;
};

} // namespace qm::sound
