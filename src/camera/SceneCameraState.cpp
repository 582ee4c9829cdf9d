// The scene camera in save games: its fields in order, the three volumes in their own
// stream forms without kind words, then command playback, the automatic cameras and
// the visibility lists.
#include "camera/SceneCamera.h"

#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <functional>

namespace qm {

namespace {

// Each item's byte count is added up; the first negative result stops the rest.
int32_t runItems(std::initializer_list<std::function<int32_t()>> items)
{
    int32_t total = 0;
    for (const auto& item : items) {
        const int32_t n = item();
        if (n < 0)
            return n;
        total += n;
    }
    return total;
}

int32_t writeFields(DataStream& stream, const std::function<void(StreamWriter&)>& fields)
{
    StreamWriter out(stream);
    fields(out);
    return out.result();
}

int32_t readFields(DataStream& stream, int32_t size, const std::function<void(StreamReader&)>& fields)
{
    StreamReader in(stream);
    fields(in);
    return in.ok() ? size : -1;
}

} // namespace

int32_t SceneCamera::write(DataStream& stream) const
{
    return runItems({
        [&] {
            return writeFields(stream, [&](StreamWriter& w) {
                w.bytes(name_, int32_t(kNameSize));
                writePose(w, viewPose_);
                writePose(w, pose_);
                writeMatrix4(w, viewMatrix_);
                writeMatrix4(w, worldMatrix_);
                writeMatrix4(w, projection_);
                writeMatrix4(w, viewProjection_);
                w.u32(uint32_t(effect_));
            });
        },
        [&] { return viewBox_.write(stream); },
        [&] { return nearSphere_.write(stream); },
        [&] { return frustum_.write(stream); },
        [&] {
            return writeFields(stream, [&](StreamWriter& w) {
                w.u32(actionCandidate_).u32(actionOver_);
                w.f32(nearSphereRadius_).f32(viewBoxLength_).f32(viewBoxHalfWidth_);
            });
        },
        [&] { return blender_.write(stream); },
        [&] { return controllers_.write(stream); },
        [&] { return visibility_.write(stream); },
    });
}

// The projection and the frustum are read into scratch and dropped: the camera keeps its
// own until the next update rebuilds them.
int32_t SceneCamera::read(DataStream& stream)
{
    IntersectionFrustum scratchFrustum;
    return runItems({
        [&] {
            return readFields(stream, int32_t(kNameSize) + 2 * 48 + 4 * 64 + 4, [&](StreamReader& r) {
                if (r.bytes(name_, int32_t(kNameSize)))
                    name_[kNameSize - 1] = '\0';
                viewPose_ = readPose(r);
                pose_ = readPose(r);
                viewMatrix_ = readMatrix4(r);
                worldMatrix_ = readMatrix4(r);
                readMatrix4(r);
                viewProjection_ = readMatrix4(r);
                effect_ = r.i32() == kEffectCrazy ? kEffectCrazy : kEffectNone;
            });
        },
        [&] { return viewBox_.read(stream); },
        [&] { return nearSphere_.read(stream); },
        [&] { return scratchFrustum.read(stream); },
        [&] {
            return readFields(stream, 20, [&](StreamReader& r) {
                actionCandidate_ = r.u32();
                actionOver_ = r.u32();
                nearSphereRadius_ = r.f32();
                viewBoxLength_ = r.f32();
                viewBoxHalfWidth_ = r.f32();
            });
        },
        [&] { return blender_.read(stream); },
        [&] { return controllers_.read(stream); },
        [&] { return visibility_.read(stream); },
    });
}

} // namespace qm
