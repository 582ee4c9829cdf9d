/*
 * Writes a playing instance to a save-game stream and rebuilds it from there. load reads the name,
 * finds the animation by it and leaves the other fields to readState, which must follow the order
 * of save exactly. An empty name marks an empty slot and counts as success without an instance.
 */
#include "animation/AnimationInstance.h"

#include "animation/AnimationDataManager.h"
#include "animation/AnimationOwner.h"
#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <cmath>

namespace qm {

int32_t AnimationInstance::save(DataStream& stream) const
{
    StreamWriter out(stream);
    writeName16(out, name_);
    writeF64(out, previousPosition);
    writeF64(out, position);
    out.f32(direction).f32(speed).i32(lastFrame).zeros(4);
    writeF64(out, inverseLastFrame);
    out.i32(frameA).i32(frameB);
    writeF64(out, fraction);
    // The envelope writes to the stream itself, so its bytes are added to the writer's count at
    // the end. A failure is passed to the writer, which then reports it.
    const int32_t envelopeBytes = envelope.write(stream);
    if (envelopeBytes < 0)
        out.fail(envelopeBytes);
    out.u32(channel_).u32(flags());
    out.u32(uint32_t(eventMask)).u32(uint32_t(eventMask >> 32));
    rootMotion.write(out);
    return out.ok() ? out.result() + envelopeBytes : out.result();
}

int32_t AnimationInstance::load(DataStream& stream, AnimationOwner& owner, AnimationDataManager& animations,
                                std::unique_ptr<AnimationInstance>& out)
{
    // Cleared first, so the caller holds no old instance whichever way the load ends.
    out.reset();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const std::string name = readName16(in);
    if (in.failed())
        return -1;
    if (name.empty())
        return stream.tell() - start;
    std::unique_ptr<AnimationInstance> instance = create(animations.findOrCreate(name), owner, 0);
    if (!instance) {
        Log::error("Animation [%s]->[%s] (%s): Can't load animation", name.c_str(), owner.objectName(),
            owner.modelResourceName());
        return -1;
    }
    if (instance->readState(stream) < 0)
        return -1;
    out = std::move(instance);
    return stream.tell() - start;
}

// The fields after the name. Positions are clamped and the channel must be one of the five.
int32_t AnimationInstance::readState(DataStream& stream)
{
    StreamReader in(stream);
    previousPosition = clampPosition(readF64(in));
    position = clampPosition(readF64(in));
    direction = in.f32();
    speed = in.f32();
    lastFrame = in.i32();
    in.skip(4);
    inverseLastFrame = readF64(in);
    frameA = in.i32();
    frameB = in.i32();
    fraction = readF64(in);
    if (in.failed() || envelope.read(stream) < 0)
        return -1; // flags not read yet
    const uint32_t channel = in.u32();
    // The new instance has pushed nothing itself, so a saved PUSHED bit is dropped. A saved
    // INITIALISED bit stays: update will not initialise again, and the bone map is empty until
    // remap is called.
    flags_ = (in.u32() & ~uint32_t(PUSHED)) | RESTORED;
    // The low half of the mask comes first, as in save.
    eventMask = in.u32();
    eventMask |= uint64_t(in.u32()) << 32;
    rootMotion.read(in);
    // A channel of 5 or more fails the load instead of being cut to 4 as in setChannel.
    // inverseLastFrame must be finite because advance multiplies by it.
    if (in.failed() || channel >= kChannelCount || !std::isfinite(inverseLastFrame)) {
        flags_ = 0; // nothing was initialised: the instance goes without release messages
        return -1;
    }
    channel_ = channel;
    return 0;
}

} // namespace qm
