#include "animation/RootMotionState.h"

#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

void readBoneTransform(StreamReader& in, BoneTransform& t)
{
    std::array<float, 10> c{};
    for (float& v : c)
        v = in.f32();
    t = BoneTransform::fromComponents(c);
}

void writeBoneTransform(StreamWriter& out, const BoneTransform& t)
{
    for (float v : t.components())
        out.f32(v);
}

void RootMotionState::read(StreamReader& in)
{
    havePrevious = in.boolean();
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
