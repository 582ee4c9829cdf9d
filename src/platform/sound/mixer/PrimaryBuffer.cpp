/*
 * Answers the buffer calls for the mix itself rather than for a voice. Format and play state live
 * in the mixer, so primary buffers made on one device share them, while each keeps its own
 * creation flags. Calls with nothing to do go through refuse, which still lets the hook answer
 * first; the others lock the mixer and ask the hook themselves.
 */
#include "platform/sound/mixer/PrimaryBuffer.h"

#include "platform/sound/mixer/MixerListener.h"
#include "platform/sound/mixer/Validation.h"

namespace qm::sound {

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<Mixer> mixer, std::uint32_t flags)
    : mixer_(std::move(mixer)), flags_(flags)
{
}

// The mutex is not recursive, so a caller must not hold the lock already.
Result PrimaryBuffer::refuse(const std::string& call, Result otherwise)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] { return "primary." + call; }); failed(r)) {
        return r;
    }
    return otherwise;
}

// A call whose flag was given at creation gets Unsupported, one without it ControlUnavail. With
// only CtrlVolume set, setVolume gives the first and setPan the second. Getters leave their out
// value unwritten.
Result PrimaryBuffer::control(const std::string& call, std::uint32_t flag)
{
    return refuse(call, (flags_ & flag) != 0 ? Result::Unsupported : Result::ControlUnavail);
}

Result PrimaryBuffer::getCurrentPosition(std::uint32_t*, std::uint32_t*)
{
    return refuse("getCurrentPosition", Result::Unsupported);
}

Result PrimaryBuffer::setCurrentPosition(std::uint32_t)
{
    return refuse("setCurrentPosition", Result::InvalidCall);
}

Result PrimaryBuffer::getFormat(WaveFormat& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check("primary.getFormat"); failed(r)) {
        return r;
    }
    out = mixer_->primaryFormat;
    return Result::Ok;
}

Result PrimaryBuffer::setFormat(const WaveFormat& format)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] {
            return "primary.setFormat " + std::to_string(format.samplesPerSec) + "/" +
                   std::to_string(format.bitsPerSample) + "/" + std::to_string(format.channels);
        });
        failed(r)) {
        return r;
    }
    // The level is tested before the format, so at too low a level even a bad format gets
    // PrioLevelNeeded.
    if (mixer_->level < level::Priority) {
        return Result::PrioLevelNeeded;
    }
    if (Result r = checkFormat(format); failed(r)) {
        return r;
    }
    mixer_->primaryFormat = format;
    return Result::Ok;
}

Result PrimaryBuffer::getStatus(std::uint32_t& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check("primary.getStatus"); failed(r)) {
        return r;
    }
    // Looping is reported with Playing since play accepts nothing else.
    out = mixer_->primaryPlaying ? status::Playing | status::Looping : 0;
    return Result::Ok;
}

Result PrimaryBuffer::getVolume(std::int32_t&) { return control("getVolume", bufcaps::CtrlVolume); }
Result PrimaryBuffer::setVolume(std::int32_t) { return control("setVolume", bufcaps::CtrlVolume); }
Result PrimaryBuffer::getPan(std::int32_t&) { return control("getPan", bufcaps::CtrlPan); }
Result PrimaryBuffer::setPan(std::int32_t) { return control("setPan", bufcaps::CtrlPan); }
Result PrimaryBuffer::getFrequency(std::uint32_t&) { return control("getFrequency", bufcaps::CtrlFrequency); }
Result PrimaryBuffer::setFrequency(std::uint32_t) { return control("setFrequency", bufcaps::CtrlFrequency); }

Result PrimaryBuffer::lock(std::uint32_t, std::uint32_t, LockedRegion& out, std::uint32_t)
{
    // Cleared before the hook is asked, so the caller holds no stale pointers whatever the answer.
    out = {};
    return refuse("lock", Result::PrioLevelNeeded);
}

Result PrimaryBuffer::unlock(const LockedRegion&)
{
    return refuse("unlock", Result::InvalidParam);
}

Result PrimaryBuffer::play(std::uint32_t flags)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check([&] { return "primary.play " + std::to_string(flags); }); failed(r)) {
        return r;
    }
    // A play without Looping is refused and leaves the play state as it was.
    if ((flags & play::Looping) == 0) {
        return Result::InvalidParam;
    }
    mixer_->primaryPlaying = true;
    return Result::Ok;
}

Result PrimaryBuffer::stop()
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = mixer_->check("primary.stop"); failed(r)) {
        return r;
    }
    mixer_->primaryPlaying = false;
    return Result::Ok;
}

Result PrimaryBuffer::restore()
{
    return refuse("restore", Result::Ok);
}

Result PrimaryBuffer::get3DBuffer(std::unique_ptr<Buffer3D>&)
{
    return refuse("get3DBuffer", Result::NoInterface);
}

Result PrimaryBuffer::getListener(std::unique_ptr<Listener>& out)
{
    // The 3D flag decides the answer unless the hook gives its own. The lock is free again before
    // the listener is made.
    Result r = refuse("getListener", (flags_ & bufcaps::Ctrl3D) != 0 ? Result::Ok : Result::NoInterface);
    if (r == Result::Ok) {
        out = std::make_unique<MixerListener>(mixer_);
    }
    return r;
}

} // namespace qm::sound
