#pragma once

#include "platform/sound/Records.h"
#include "platform/sound/Result.h"

namespace qm::sound {

// The 3D parameters of one secondary buffer made with bufcaps::Ctrl3D. Parameters set with
// apply::Deferred take effect at the listener's commitDeferredSettings. Keeps its buffer's
// voice alive, but the voice stops being mixed once its Buffer is destroyed. Any thread.
// Cones are kept and reported but not rendered.
class Buffer3D {
public:
    virtual ~Buffer3D() = default;

    // The values last set, deferred or not.
    virtual Result getAllParameters(BufferParameters3D& out) = 0;
    virtual Result setAllParameters(const BufferParameters3D& params, std::uint32_t apply) = 0;
    virtual Result setPosition(const Vector3& position, std::uint32_t apply) = 0;
    virtual Result setVelocity(const Vector3& velocity, std::uint32_t apply) = 0;
    virtual Result setMinDistance(float distance, std::uint32_t apply) = 0;
    virtual Result setMaxDistance(float distance, std::uint32_t apply) = 0;
    virtual Result setMode(std::uint32_t mode, std::uint32_t apply) = 0;
};

} // namespace qm::sound
