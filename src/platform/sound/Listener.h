#pragma once

#include "platform/sound/Records.h"
#include "platform/sound/Result.h"

namespace qm::sound {

// The 3D listener of the primary buffer. Parameters set with apply::Deferred wait, together
// with every buffer's deferred 3D parameters, until commitDeferredSettings. Keeps the device's
// mixer alive. Any thread: calls are serialised with the mixer.
class Listener {
public:
    virtual ~Listener() = default;

    // The values last set, deferred or not.
    virtual Result getAllParameters(ListenerParameters& out) = 0;
    // INVALIDPARAM for a size other than 64, factors outside 0..10 or a distance factor <= 0.
    virtual Result setAllParameters(const ListenerParameters& params, std::uint32_t apply) = 0;
    virtual Result commitDeferredSettings() = 0;
};

} // namespace qm::sound
