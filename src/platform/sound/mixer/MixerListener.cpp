/*
 * Reads and sets the listener kept in the mixer, each call locking the mixer and letting the hook
 * answer before any state is touched.
 */
#include "platform/sound/mixer/MixerListener.h"

#include <string>

#include "platform/sound/mixer/Validation.h"

namespace qm::sound {

Result MixerListener::getAllParameters(ListenerParameters& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check("listener.getAllParameters"); failed(r)) {
        return r;
    }
    // A waiting deferred set is reported ahead of the listener in force.
    out = mixer_->pendingListener ? *mixer_->pendingListener : mixer_->listener;
    return Result::Ok;
}

Result MixerListener::setAllParameters(const ListenerParameters& params, std::uint32_t apply)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] { return "listener.setAllParameters " + std::to_string(apply); }); failed(r)) {
        return r;
    }
    if (!validApply(apply) || failed(checkListener(params))) {
        return Result::InvalidParam;
    }
    if (apply == apply::Immediate) {
        mixer_->listener = params;
        // An older deferred set must go, or the next commit would undo this newer one.
        mixer_->pendingListener.reset();
    } else {
        mixer_->pendingListener = params;
    }
    return Result::Ok;
}

Result MixerListener::commitDeferredSettings()
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check("listener.commitDeferredSettings"); failed(r)) {
        return r;
    }
    // Commits through the mixer, which expects the lock already held.
    mixer_->commitDeferred();
    return Result::Ok;
}

} // namespace qm::sound
