/*
 * Reads and edits a voice's 3D parameters, which exist as a set in force and an optional pending
 * set waiting for a commit. The setters differ only in the edit they hand to change, which locks
 * the mixer, asks the hook, edits copies and stores them when they pass the checks.
 */
#include "platform/sound/mixer/Secondary3DBuffer.h"

#include <optional>

#include "platform/sound/mixer/Validation.h"

namespace qm::sound {

Secondary3DBuffer::Secondary3DBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice, std::string name)
    : mixer_(std::move(mixer)), voice_(std::move(voice)), name_(std::move(name))
{
}

Result Secondary3DBuffer::getAllParameters(BufferParameters3D& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] { return name_ + ".getAllParameters"; }); failed(r)) {
        return r;
    }
    // Pending values win, so a caller reads back its deferred changes before the commit.
    out = voice_->pending3D ? *voice_->pending3D : voice_->params3D;
    return Result::Ok;
}

Result Secondary3DBuffer::change(const std::string& call, std::uint32_t apply,
                                 const std::function<void(BufferParameters3D&)>& change)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] { return name_ + "." + call + " " + std::to_string(apply); }); failed(r)) {
        return r;
    }
    if (!validApply(apply)) {
        return Result::InvalidParam;
    }
    // An immediate change leaves the other deferred values waiting for the commit.
    const bool immediate = apply == apply::Immediate;
    // Both sets are edited as copies, so a refused change leaves the voice as it was.
    BufferParameters3D now = voice_->params3D;
    std::optional<BufferParameters3D> later = voice_->pending3D;
    if (immediate) {
        change(now);
    }
    // An immediate change also enters a pending set, or the commit would bring back the old value:
    // with minDistance 5 pending, an immediate setPosition reaches both sets and the 5 still
    // waits. A first deferred change starts from the set in force.
    if (later || !immediate) {
        change(later ? *later : later.emplace(now));
    }
    if (failed(checkParameters3D(now)) || (later && failed(checkParameters3D(*later)))) {
        return Result::InvalidParam;
    }
    voice_->params3D = now;
    voice_->pending3D = later;
    return Result::Ok;
}

// An immediate call overwrites pending values too, since its edit replaces the whole set.
Result Secondary3DBuffer::setAllParameters(const BufferParameters3D& params, std::uint32_t apply)
{
    return change("setAllParameters", apply, [&](BufferParameters3D& p) { p = params; });
}

Result Secondary3DBuffer::setPosition(const Vector3& position, std::uint32_t apply)
{
    return change("setPosition", apply, [&](BufferParameters3D& p) { p.position = position; });
}

Result Secondary3DBuffer::setVelocity(const Vector3& velocity, std::uint32_t apply)
{
    return change("setVelocity", apply, [&](BufferParameters3D& p) { p.velocity = velocity; });
}

Result Secondary3DBuffer::setMinDistance(float distance, std::uint32_t apply)
{
    return change("setMinDistance", apply, [&](BufferParameters3D& p) { p.minDistance = distance; });
}

Result Secondary3DBuffer::setMaxDistance(float distance, std::uint32_t apply)
{
    return change("setMaxDistance", apply, [&](BufferParameters3D& p) { p.maxDistance = distance; });
}

Result Secondary3DBuffer::setMode(std::uint32_t mode, std::uint32_t apply)
{
    return change("setMode", apply, [&](BufferParameters3D& p) { p.mode = mode; });
}

} // namespace qm::sound
