#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sound/Buffer3D.h"
#include "platform/sound/mixer/Mixer.h"
#include "platform/sound/mixer/Voice.h"

namespace qm::sound {

// The 3D parameters of a voice. Each call takes the mixer's lock (any thread).
class Secondary3DBuffer final : public Buffer3D {
public:
    Secondary3DBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice, std::string name);

    Result getAllParameters(BufferParameters3D& out) override;
    Result setAllParameters(const BufferParameters3D& params, std::uint32_t apply) override;
    Result setPosition(const Vector3& position, std::uint32_t apply) override;
    Result setVelocity(const Vector3& velocity, std::uint32_t apply) override;
    Result setMinDistance(float distance, std::uint32_t apply) override;
    Result setMaxDistance(float distance, std::uint32_t apply) override;
    Result setMode(std::uint32_t mode, std::uint32_t apply) override;

private:
    // Applies `change` to a copy of the latest parameters, checks the result and stores it
    // now or for the next commit.
    Result change(const std::string& call, std::uint32_t apply,
                  const std::function<void(BufferParameters3D&)>& change);

    std::shared_ptr<Mixer> mixer_;
    std::shared_ptr<Voice> voice_;
    std::string name_;
};

} // namespace qm::sound
