/*
 * Writes and reads the saved record of an animator as a fixed sequence: state and flags, an
 * optional target, the timing and grid fields, then the animation state. The flag word decides on
 * reading whether a target is expected, so both functions must keep the same order.
 */
#include "control/AnimatorRecord.h"

#include "control/ControlAnimState.h"
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

int32_t writeAnimatorRecord(DataStream& stream, int32_t state, uint32_t flags, const ControllerTarget* target,
                            double stateTime, uint32_t gridId, const Vector3& extra, ControlAnimState& animation)
{
    StreamWriter out(stream);
    out.u32(uint32_t(state));
    // The bit follows the pointer, whatever the caller passed: flags 0x3 become 0x403 with a
    // target.
    out.u32(target ? flags | AnimatorRecord::kHasTarget : flags & ~AnimatorRecord::kHasTarget);
    if (!out.ok())
        return out.result();
    int32_t targetBytes = 0;
    if (target && (targetBytes = writeControllerTarget(target, stream)) < 0)
        return targetBytes;
    // The target writes itself straight to the stream, so a second writer takes over after it and
    // the byte counts are summed at the end.
    StreamWriter tail(stream);
    writeF64(tail, stateTime);
    tail.u32(gridId);
    writeVector(tail, extra);
    if (!tail.ok())
        return tail.result();
    const int32_t anim = animation.save(stream);
    return anim < 0 ? anim : out.result() + targetBytes + tail.result() + anim;
}

int32_t readAnimatorRecord(DataStream& stream, AnimatorRecord& record, ControlAnimState& animation)
{
    // The size comes from the stream position, which covers the target and animation state without
    // adding up their parts.
    const int32_t start = stream.tell();
    StreamReader in(stream);
    record.state = in.i32();
    record.flags = in.u32();
    if (in.failed())
        return -1;
    if ((record.flags & AnimatorRecord::kHasTarget) && readControllerTarget(stream, record.target) < 0)
        return -1;
    StreamReader tail(stream);
    record.stateTime = readF64(tail);
    record.gridId = tail.u32();
    record.extra = readVector(tail);
    if (tail.failed() || animation.load(stream) < 0)
        return -1;
    return stream.tell() - start;
}

} // namespace qm
