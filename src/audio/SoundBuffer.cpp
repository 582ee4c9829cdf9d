/*
 * Runs one voice's device buffer from creation to stop. allocate chooses between a buffer for the
 * whole sound and a ring, play has the decoder fill it before the device starts, and
 * writableRegion, write and advance serve later refills. Played, written and data-end positions
 * are running totals split into offset and base, which checkEnd compares to find the end. Methods
 * that hold the sound lock call others that take it again, so the lock must allow nesting by one
 * thread. A buffer must be allocated before it plays and deallocated before it is destroyed.
 */
#include "audio/SoundBuffer.h"

#include "audio/SoundChannel.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "core/log/Log.h"
#include "platform/sound/Buffer.h"
#include "platform/sound/Device.h"

#include <algorithm>
#include <cstring>

namespace qm {

using sound::failed;
using sound::succeeded;

SoundBuffer::SoundBuffer(SoundThread& thread, bool is3D) : flags(is3D ? uint32_t(k3D) : 0u), thread_(thread) {}

SoundBuffer::~SoundBuffer()
{
    // Destruction only reports the mistake. The system's allocation and playing counts are lowered
    // by deallocate and stop, so skipping deallocate leaves them too high.
    if (dsBuffer_)
        Log::error("Can't delete sound buffer [%s]: deallocate first", name());
}

SoundSource& SoundBuffer::source()
{
    return thread_.source();
}

const char* SoundBuffer::name()
{
    return source().name();
}

int SoundBuffer::counter() const
{
    // Relies on each 2D counter being directly followed by its 3D one. The flags must be the same
    // when counting down as when counting up.
    return (streamed() ? SoundSystem::kStreamed2D : SoundSystem::kWhole2D) + (is3D() ? 1 : 0);
}

bool SoundBuffer::allocate()
{
    SoundSystem& system = source().system();
    if (dsBuffer_)
        return Log::error("Try to twice allocate sound buffer [%s]", name());
    if (!system.device())
        return Log::error("Can't allocate sound buffer [%s]: sound device not initialized", name());
    const sound::WaveFormat& format = source().decoder().waveFormat();
    const int32_t channel = source().channel();
    // Channels from Ambient (2) upwards are refused for 3D; Effect and Voice pass this test.
    if (channel >= SOUND_CHANNEL_AMBIENT && is3D())
        return Log::error("Can't create sound buffer [%s]: Stereo source can't played as 3D", name());
    const SoundChannelInfo* info = soundChannelInfo(channel);
    if (!info)
        return Log::error("Can't allocate sound buffer [%s]: Sound channel is out of bounds", name());

    sound::BufferDesc desc;
    desc.flags = info->bufferFlags | sound::bufcaps::LocSoftware;
    if (!is3D())
        desc.flags &= ~(sound::bufcaps::Ctrl3D | sound::bufcaps::Mute3DAtMaxDistance);
    // The flag follows what the channel's flags left in the descriptor. A 3D request on Voice,
    // whose row has no Ctrl3D, goes on as a 2D buffer, and the algorithm chosen next already sees
    // that.
    flags = (desc.flags & sound::bufcaps::Ctrl3D) ? flags | k3D : flags & ~k3D;
    desc.algorithm3D = is3D() ? sound::Algorithm3D::NoVirtualization : sound::Algorithm3D::Default;

    // At 88200 bytes a second and 1.0 s the ring is 88200 bytes. A decoded sound of 500000 bytes
    // is streamed through it, while one of 30000 gets a buffer of exactly 30000. Equal lengths
    // count as streamed.
    uint32_t length = uint32_t(double(format.avgBytesPerSec) * double(info->bufferSeconds));
    const uint32_t whole = uint32_t(std::max(source().decoder().pcmBytes(), 0));
    if (length <= whole) {
        flags |= kStreamed;
    } else {
        flags &= ~kStreamed;
        length = whole;
    }
    size = dataEndSize = playSize = length;
    desc.bufferBytes = length;
    desc.format = format;
    if (failed(system.device()->createBuffer(desc, dsBuffer_)) || !dsBuffer_) {
        dsBuffer_.reset();
        return Log::error("Can't create sound buffer [%s]: DXSound error", name());
    }
    system.countAllocated(SoundSystem::Counter(counter()), 1);
    if (system.soundLog())
        Log::info("Allocated sound buffer [%s] for [%i]", name(), int(length));
    reset();
    return true;
}

bool SoundBuffer::deallocate()
{
    SoundSystem& system = source().system();
    SoundLockHold hold(system);
    // Stopping comes first because stop needs the device buffer, and it is what lowers the playing
    // count.
    if (playing())
        stop();
    ds3DBuffer_.reset();
    if (!dsBuffer_)
        return Log::error("Can't deallocate sound [%s]: not allocated", name());
    dsBuffer_.reset();
    if (system.soundLog())
        Log::info("Deallocated sound buffer [%s]", name());
    system.countAllocated(SoundSystem::Counter(counter()), -1);
    return true;
}

bool SoundBuffer::reset()
{
    if (playing())
        return Log::error("Can't reset sound buffer [%s]: Stop first", name());
    SoundLockHold hold(source().system());
    setCursor(0);
    // The 3D interface is fetched once per device buffer; set3DParameters refuses a voice that has
    // none.
    if (is3D() && dsBuffer_ && !ds3DBuffer_)
        dsBuffer_->get3DBuffer(ds3DBuffer_);
    return true;
}

bool SoundBuffer::setCursor(uint32_t offset)
{
    if (!dsBuffer_)
        return false;
    SoundLockHold hold(source().system());
    const bool ok = succeeded(dsBuffer_->setCurrentPosition(offset));
    // A failed rewind to 0 is still reported as success; for other offsets the device's answer
    // counts.
    return offset == 0 || ok;
}

bool SoundBuffer::play(bool loop)
{
    if (!dsBuffer_)
        return Log::error("Can't play sound buffer [%s]: allocate first", name());
    if (playing())
        return Log::error("Can't play sound buffer [%s] twice", name());
    SoundLockHold hold(source().system());
    // Looping is known before the first fill: a loop started within a ring of the file's end
    // goes on from the file's start there, not after silence.
    flags = loop ? flags | kLooping : flags & ~kLooping;
    // The data goes in before the device starts, so playback does not begin on an unfilled buffer.
    source().decoder().decodeInto(*this);
    // A ring has to loop on the device whatever the caller asked, since its data continues past
    // the buffer's end. kLooping alone tells whether the sound itself repeats.
    const bool looping = streamed() || loop;
    bool ok = succeeded(dsBuffer_->play(looping ? sound::play::Looping : 0));
    flags = ok ? flags | kStarted | kPlaying : flags & ~(kStarted | kPlaying);
    if (ok)
        source().system().countPlaying(SoundSystem::Counter(counter()), 1);
    if (!restoreIfLost(true))
        ok = false;
    return ok;
}

void SoundBuffer::resetCounters()
{
    dataEndOffset = dataEndBase = 0;
    writeOffset = writeBase = 0;
    playOffset = playBase = 0;
    lockStart = lockSize = 0;
}

bool SoundBuffer::stop()
{
    if (!dsBuffer_)
        return Log::error("Can't stop sound buffer: allocate first");
    SoundLockHold hold(source().system());
    const bool ok = succeeded(dsBuffer_->stop());
    setCursor(0);
    time = 0.0;
    resetCounters();
    // The count and flags change even if the device refused to stop. kPlaying is cleared before
    // restoreIfLost, which may call stop again; that inner call then finds playing() false and
    // does not count down twice.
    if (playing())
        source().system().countPlaying(SoundSystem::Counter(counter()), -1);
    flags &= ~(kPlaying | kStarted);
    if (!ok)
        return false;
    restoreIfLost(false);
    return true;
}

// True at once when the buffer is not lost. Otherwise its memory is restored and stop rewinds the
// counters and time to 0, so a refill decodes from the sound's start.
bool SoundBuffer::restoreIfLost(bool refill)
{
    SoundLockHold hold(source().system());
    if (!dsBuffer_)
        return false;
    flags &= ~kStarted;
    if (failed(dsBuffer_->getStatus(status)))
        return false;
    if ((status & sound::status::BufferLost) == 0)
        return true;
    if (failed(dsBuffer_->restore()))
        return false;
    stop();
    time = 0.0;
    return refill ? source().decoder().decodeInto(*this) : true;
}

bool SoundBuffer::setVolume(int32_t hundredthsOfDb)
{
    if (!dsBuffer_)
        return Log::error("Can't play sound buffer [%s]: allocate first", name());
    SoundLockHold hold(source().system());
    if (!restoreIfLost(true))
        return false;
    return succeeded(dsBuffer_->setVolume(hundredthsOfDb));
}

bool SoundBuffer::set3DParameters(const sound::BufferParameters3D& parameters, bool immediate)
{
    if (!dsBuffer_)
        return Log::error("Can't set position of sound buffer [%s]: allocate first", name());
    if (!ds3DBuffer_)
        return Log::error("Can't set position of sound [%s]: this sound is not 3d", name());
    return succeeded(
        ds3DBuffer_->setAllParameters(parameters, immediate ? sound::apply::Immediate : sound::apply::Deferred));
}

// Moves one position on and keeps its total exact. With size 1000 and offset 900, a count of 300
// gives offset 200 and base 1000 higher, so the total goes from 900 to 1200. The count is capped
// at one ring, so a single subtraction is enough.
void SoundBuffer::advance(Pair pair, uint32_t count)
{
    uint32_t& offset = pair == kWritePair ? writeOffset : dataEndOffset;
    uint32_t& base = pair == kWritePair ? writeBase : dataEndBase;
    if (size == 0)
        return;
    // Reaching the length is a wrap too: the next byte is at offset 0 of the next lap.
    uint64_t next = uint64_t(offset) + std::min(count, size);
    if (next >= size) {
        next -= size;
        base += size;
    }
    offset = uint32_t(next);
}

// Places the writer at the device's write cursor in running totals. With size 1000, played total
// 2900 (offset 900) and write cursor 50, the distance is 150 and the target 3050, stored as base
// 3000 and offset 50.
void SoundBuffer::rebaseWriteToCursor()
{
    // The data end moves along only while it equals the written total. If it lies elsewhere it
    // marks where the real data ended and must stay for checkEnd.
    const bool dataFollows = dataEndTotal() == writtenTotal();
    const uint64_t target = playedTotal() + (writeCursor + size - playOffset) % size;
    writeOffset = writeCursor;
    writeBase = uint32_t(target - writeCursor);
    if (dataFollows) {
        dataEndOffset = writeOffset;
        dataEndBase = writeBase;
    }
}

bool SoundBuffer::readCursors()
{
    if (!dsBuffer_ || size == 0 || failed(dsBuffer_->getCurrentPosition(&playCursor, &writeCursor)))
        return false;
    if (playCursor >= size)
        playCursor = 0;
    if (writeCursor >= size)
        writeCursor = 0;
    // A lap is noticed only by the cursor going backwards: 900 then 100 in a ring of 1000 makes
    // the total 1100. The cursors must therefore be read at least once per lap, or a lap goes
    // uncounted.
    if (playCursor < playOffset)
        playBase += size;
    playOffset = playCursor;
    return true;
}

bool SoundBuffer::writableRegion()
{
    lockSize = 0;
    // Nothing is being played, so there is no cursor to avoid and the full ring may be filled from
    // the write offset.
    if (!playing()) {
        lockStart = writeOffset;
        lockSize = size;
        return true;
    }
    if (!readCursors())
        return false;

    // A writer that fell behind the write cursor (into the bytes the device is playing, or
    // past them) goes on from the write cursor, and its counters move with it.
    const int64_t lead = (int64_t(writeCursor) - int64_t(playCursor) + size) % size;
    const int64_t ahead = int64_t(writtenTotal()) - int64_t(playedTotal());
    if (ahead < lead || ahead > int64_t(size))
        rebaseWriteToCursor();
    // With size 1000, played total 2100, write cursor 150 and written total 2400, the writer is
    // 300 ahead of a lead of 50 and stays put. Free bytes and room are both 700, less the margin
    // 668. Filling from 400 wraps to 68, which is 32 short of the play cursor at 100.
    int64_t freeBytes = int64_t(playedTotal()) - int64_t(writtenTotal()) + int64_t(size);
    const uint32_t start = writeOffset;
    freeBytes -= kSafetyMargin;
    if (freeBytes < 0)
        return false;
    // Up to the play cursor, never past it.
    int64_t room = int64_t(playCursor) - int64_t(start) + (start <= playCursor ? 0 : int64_t(size));
    room -= kSafetyMargin;
    int64_t n = std::min(freeBytes, room);
    if (n < 0)
        return false;
    lockStart = start;
    lockSize = uint32_t(std::min<int64_t>(n, size));
    return true;
}

bool SoundBuffer::write(const void* bytes, uint32_t count, uint32_t offset)
{
    if (!dsBuffer_)
        return Log::error("Can't lock sound buffer [%s]: Allocate first", name());
    SoundLockHold hold(source().system());
    sound::LockedRegion region;
    // A lost buffer is restored and locked once more; a second failure sets kError, which makes
    // checkEnd build a new buffer.
    sound::Result r = dsBuffer_->lock(offset, count, region, 0);
    if (r == sound::Result::BufferLost && succeeded(dsBuffer_->restore()))
        r = dsBuffer_->lock(offset, count, region, 0);
    if (failed(r)) {
        setError();
        return Log::error("Can't write to sound buffer [%s]: lock or restore failed", name());
    }
    const auto* from = static_cast<const uint8_t*>(bytes);
    // A region crossing the buffer's end comes in two parts. In a ring of 1000, 300 bytes at
    // offset 900 are 100 in the first part and 200 at the ring's start.
    const uint32_t first = std::min(region.size1, count);
    if (region.part1 && first > 0)
        std::memcpy(region.part1, from, first);
    if (region.part2 && count > first)
        std::memcpy(region.part2, from + first, std::min(region.size2, count - first));
    if (failed(dsBuffer_->unlock(region)))
        return Log::error("Can't write to sound buffer [%s]: unlock failed", name());
    return true;
}

// The result is false only for a voice marked playing without a device buffer; a voice that has
// just ended still gives true.
bool SoundBuffer::checkEnd()
{
    if (!playing())
        return true;
    if (hasError()) {
        if (dsBuffer_) {
            deallocate();
            // The error flag survives a failed allocate and is dropped only once a new buffer
            // exists.
            if (allocate())
                flags &= ~kError;
        }
        if (hasError())
            return true;
    }
    if (!dsBuffer_)
        return false;
    if (loops())
        return true;
    // The device's status catches a whole sound that ran out by itself. A ring loops on the
    // device, so its end shows in the totals.
    const bool ended = succeeded(dsBuffer_->getStatus(status)) && (status & sound::status::Playing) == 0;
    // The cursor is the last refill's, after it caught up with a late writer: a ring whose
    // play reached its last real byte has ended (a byte more is not waited for).
    if (dataEndTotal() <= playedTotal() || ended)
        stop();
    return true;
}

} // namespace qm
