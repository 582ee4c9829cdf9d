/*
 * Controls one voice of the mixer: cursors, volume, pan, frequency, play state and access to its
 * data. Calls lock the mixer and then use begin, which asks the hook and tests the creation flags
 * a call needs, before they change the voice that the mix also uses. Data is written through a
 * staging copy: lock hands out the copy, unlock writes it back, and until then the voice keeps its
 * old bytes. A lost voice refuses lock and play until restore clears it.
 */
#include "platform/sound/mixer/SecondaryBuffer.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/mixer/Secondary3DBuffer.h"

namespace qm::sound {

// name_ reads the member voice_, as the parameter has been moved from by then; voice_ must stay
// declared before name_.
SecondaryBuffer::SecondaryBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<Voice> voice)
    : mixer_(std::move(mixer)), voice_(std::move(voice)), name_("buffer" + std::to_string(voice_->id))
{
}

SecondaryBuffer::~SecondaryBuffer()
{
    std::lock_guard lock(mixer_->mutex());
    voice_->playing = false;
    // Frees the staging copies, so pointers from a lock not yet unlocked end with the buffer.
    voice_->locks.clear();
}

// Expects the lock held. The hook answers first; after that each bit of control must be in the
// voice's flags, and the default of 0 passes.
template <typename Describe>
Result SecondaryBuffer::begin(Describe describe, std::uint32_t control)
{
    if (Result r = mixer_->check([&] { return name_ + "." + describe(); }); failed(r)) {
        return r;
    }
    return (voice_->flags & control) == control ? Result::Ok : Result::ControlUnavail;
}

Result SecondaryBuffer::begin(const char* call, std::uint32_t control)
{
    return begin([call] { return std::string(call); }, control);
}

Result SecondaryBuffer::getCurrentPosition(std::uint32_t* play, std::uint32_t* write)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("getCurrentPosition"); failed(r)) {
        return r;
    }
    if (play != nullptr) {
        *play = voice_->playCursor();
    }
    if (write != nullptr) {
        *write = voice_->writeCursor();
    }
    return Result::Ok;
}

Result SecondaryBuffer::setCurrentPosition(std::uint32_t position)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin([&] { return "setCurrentPosition " + std::to_string(position); }); failed(r)) {
        return r;
    }
    // A trailing part frame is never played.
    if (position / voice_->format.blockAlign >= voice_->frameCount()) {
        return Result::InvalidParam;
    }
    // The voice counts in frames, so a byte position is rounded down: with 4-byte frames, byte 10
    // becomes frame 2, which starts at byte 8.
    voice_->position = position / voice_->format.blockAlign;
    return Result::Ok;
}

Result SecondaryBuffer::getFormat(WaveFormat& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("getFormat"); failed(r)) {
        return r;
    }
    out = voice_->format;
    return Result::Ok;
}

Result SecondaryBuffer::setFormat(const WaveFormat&)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("setFormat"); failed(r)) {
        return r;
    }
    return Result::InvalidCall;
}

Result SecondaryBuffer::getStatus(std::uint32_t& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("getStatus"); failed(r)) {
        return r;
    }
    out = 0;
    if (voice_->playing) {
        out |= status::Playing | (voice_->looping ? status::Looping : 0);
    }
    if (voice_->lost) {
        out |= status::BufferLost;
    }
    return Result::Ok;
}

template <typename T>
Result SecondaryBuffer::readControl(const char* call, std::uint32_t control, T Voice::*field, T& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin(call, control); failed(r)) {
        return r;
    }
    out = (*voice_).*field;
    return Result::Ok;
}

// A missing control flag is reported before a bad value, and the hook sees the value even when it
// is out of range.
template <typename T>
Result SecondaryBuffer::writeControl(const char* call, std::uint32_t control, T Voice::*field, T value, bool valid)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin([&] { return call + (" " + std::to_string(value)); }, control); failed(r)) {
        return r;
    }
    if (!valid) {
        return Result::InvalidParam;
    }
    (*voice_).*field = value;
    return Result::Ok;
}

Result SecondaryBuffer::getVolume(std::int32_t& out)
{
    return readControl("getVolume", bufcaps::CtrlVolume, &Voice::volume, out);
}

Result SecondaryBuffer::setVolume(std::int32_t volume)
{
    return writeControl("setVolume", bufcaps::CtrlVolume, &Voice::volume, volume,
                        volume >= VolumeMin && volume <= VolumeMax);
}

Result SecondaryBuffer::getPan(std::int32_t& out)
{
    return readControl("getPan", bufcaps::CtrlPan, &Voice::pan, out);
}

Result SecondaryBuffer::setPan(std::int32_t pan)
{
    return writeControl("setPan", bufcaps::CtrlPan, &Voice::pan, pan, pan >= PanLeft && pan <= PanRight);
}

Result SecondaryBuffer::getFrequency(std::uint32_t& out)
{
    Result r = readControl("getFrequency", bufcaps::CtrlFrequency, &Voice::frequency, out);
    // The marker for the format's own rate is turned into that rate. readControl has released the
    // lock by now, so taking it again cannot deadlock.
    if (r == Result::Ok && out == FrequencyOriginal) {
        std::lock_guard lock(mixer_->mutex());
        out = voice_->format.samplesPerSec;
    }
    return r;
}

Result SecondaryBuffer::setFrequency(std::uint32_t frequency)
{
    return writeControl("setFrequency", bufcaps::CtrlFrequency, &Voice::frequency, frequency,
                        frequency == FrequencyOriginal || (frequency >= FrequencyMin && frequency <= FrequencyMax));
}

Result SecondaryBuffer::lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& out, std::uint32_t flags)
{
    out = {};
    // The data's size never changes, so the copy is allocated before the mixer waits on the lock.
    const auto size = static_cast<std::uint32_t>(voice_->data.size());
    const std::uint32_t count = (flags & lockflags::EntireBuffer) != 0 ? size : bytes;
    // A count of 0 or above the size makes no copy; the refusal waits until the hook has been
    // asked. The bytes start uninitialised and are filled by the two copies below.
    auto copy = count != 0 && count <= size ? std::make_unique_for_overwrite<std::uint8_t[]>(count) : nullptr;
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin([&] {
            return "lock " + std::to_string(offset) + " " + std::to_string(bytes) + " " + std::to_string(flags);
        });
        failed(r)) {
        return r;
    }
    if ((flags & lockflags::FromWriteCursor) != 0) {
        offset = voice_->writeCursor();
    }
    if (offset >= size || !copy) {
        return Result::InvalidParam;
    }
    if (voice_->lost) {
        return Result::BufferLost;
    }
    // A region running past the end wraps to the start. With size 1000, offset 900 and count 300,
    // size1 is 100 and size2 is 200. As count is at most size, the two parts never overlap in the
    // voice's data.
    Staging staging{offset, std::min(count, size - offset), 0, std::move(copy)};
    staging.size2 = count - staging.size1;
    std::memcpy(staging.bytes.get(), voice_->data.data() + offset, staging.size1);
    std::memcpy(staging.bytes.get() + staging.size1, voice_->data.data(), staging.size2);
    out.part1 = staging.bytes.get();
    out.size1 = staging.size1;
    out.part2 = staging.size2 != 0 ? staging.bytes.get() + staging.size1 : nullptr;
    out.size2 = staging.size2;
    // Only ownership of the bytes moves, so the pointers in out stay valid.
    voice_->locks.push_back(std::move(staging));
    return Result::Ok;
}

Result SecondaryBuffer::unlock(const LockedRegion& region)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin([&] { return "unlock " + std::to_string(region.size1) + " " + std::to_string(region.size2); });
        failed(r)) {
        return r;
    }
    // part1 identifies the lock, so several may be open at once and be unlocked in any order.
    auto it = std::find_if(voice_->locks.begin(), voice_->locks.end(),
                           [&](const Staging& s) { return s.bytes.get() == region.part1; });
    if (it == voice_->locks.end() || region.size1 > it->size1 || region.size2 > it->size2 ||
        (region.size2 != 0 && region.part2 != it->bytes.get() + it->size1)) {
        return Result::InvalidParam;
    }
    // Only the sizes handed back are written: after a lock of 100 and 200 bytes, an unlock with
    // 100 and 0 leaves the start of the data alone.
    std::memcpy(voice_->data.data() + it->offset, it->bytes.get(), region.size1);
    std::memcpy(voice_->data.data(), it->bytes.get() + it->size1, region.size2);
    voice_->locks.erase(it);
    return Result::Ok;
}

Result SecondaryBuffer::play(std::uint32_t flags)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin([&] { return "play " + std::to_string(flags); }); failed(r)) {
        return r;
    }
    if (voice_->lost) {
        return Result::BufferLost;
    }
    // The position is kept, so play resumes after a stop, and on a playing voice it changes only
    // the looping.
    voice_->playing = true;
    voice_->looping = (flags & play::Looping) != 0;
    return Result::Ok;
}

Result SecondaryBuffer::stop()
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("stop"); failed(r)) {
        return r;
    }
    voice_->playing = false;
    return Result::Ok;
}

Result SecondaryBuffer::restore()
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("restore"); failed(r)) {
        return r;
    }
    if (voice_->lost) {
        voice_->lost = false;
        // Silence is 0x80 in unsigned 8-bit samples and 0 in signed wider ones. Play is not
        // restarted.
        std::fill(voice_->data.begin(), voice_->data.end(), voice_->format.bitsPerSample == 8 ? 0x80 : 0);
    }
    return Result::Ok;
}

Result SecondaryBuffer::get3DBuffer(std::unique_ptr<Buffer3D>& out)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("get3DBuffer"); failed(r)) {
        return r;
    }
    if ((voice_->flags & bufcaps::Ctrl3D) == 0) {
        return Result::NoInterface;
    }
    // The flag is tested above because the 3D buffer's own calls do not test it. It shares the
    // voice and can outlive this buffer.
    out = std::make_unique<Secondary3DBuffer>(mixer_, voice_, name_ + ".3d");
    return Result::Ok;
}

Result SecondaryBuffer::getListener(std::unique_ptr<Listener>&)
{
    std::lock_guard lock(mixer_->mutex());
    if (Result r = begin("getListener"); failed(r)) {
        return r;
    }
    return Result::NoInterface;
}

} // namespace qm::sound
