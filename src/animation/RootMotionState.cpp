/*
 * Stores the root motion record and reads it back, field by field in the same order.
 */
#include "animation/RootMotionState.h"

#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

void RootMotionState::read(StreamReader& in)
{
    havePrevious = in.boolean();
    // The bool and three filler bytes take 4, so the numbers before the transforms end at 24,
    // leaving 40 of the 104 bytes for each transform.
    in.skip(3);
    weight = in.f32();
    previousFrameA = in.i32();
    previousFrameB = in.i32();
    previousFraction = readF64(in);
    readBoneTransform(in, previous);
    readBoneTransform(in, delta);
}

void RootMotionState::write(StreamWriter& out) const
{
    out.boolean(havePrevious).zeros(3).f32(weight).i32(previousFrameA).i32(previousFrameB);
    writeF64(out, previousFraction);
    writeBoneTransform(out, previous);
    writeBoneTransform(out, delta);
}

} // namespace qm
