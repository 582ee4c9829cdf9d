#pragma once

#include <memory>

#include "platform/sound/Listener.h"
#include "platform/sound/mixer/Mixer.h"

namespace qm::sound {

// The mixer's listener. Each call takes the mixer's lock (any thread).
class MixerListener final : public Listener {
public:
    explicit MixerListener(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

    Result getAllParameters(ListenerParameters& out) override;
    Result setAllParameters(const ListenerParameters& params, std::uint32_t apply) override;
    Result commitDeferredSettings() override;

private:
    std::shared_ptr<Mixer> mixer_;
};

} // namespace qm::sound
