/*
 * Saves and restores a sprite's state. The record holds the name, the two hide lists, the pose and
 * its inverse, the flags and then the elements; both directions must keep that order. Reading
 * collects everything in locals and changes the sprite only after the last check, so a refused
 * record leaves it as it was, though the stream has moved on. The sprite's model must be loaded
 * before reading.
 */
#include "scene/sprite/Sprite.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/util/IntArray.h"
#include "model/KzModelSprite.h"

namespace qm {

namespace {

// Shared by writer and reader, so that a name that was written is also accepted back.
constexpr uint16_t kMaxName = 127;

void writePose(StreamWriter& out, const Pose& pose)
{
    // Twelve floats, the three rotation rows and then the translation, which is the order readPose
    // takes them in.
    for (const Vector3& row : pose.rotation.row)
        out.f32(row.x).f32(row.y).f32(row.z);
    out.f32(pose.translation.x).f32(pose.translation.y).f32(pose.translation.z);
}

Pose readPose(StreamReader& in)
{
    Pose pose;
    for (Vector3* v : {&pose.rotation.row[0], &pose.rotation.row[1], &pose.rotation.row[2], &pose.translation}) {
        v->x = in.f32();
        v->y = in.f32();
        v->z = in.f32();
    }
    return pose;
}

} // namespace

int32_t Sprite::writeState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamWriter name(stream);
    name.shortLengthString(instanceName_, kMaxName);
    if (!name.ok())
        return name.result();
    for (const IdList* list : {&objectHide_, &particleHide_})
        if (const int32_t r = writeIntArray(stream, *list); r < 0)
            return r;
    StreamWriter out(stream);
    writePose(out, pose_);
    writePose(out, inversePose_);
    out.u32(flags_).u32(uint32_t(elements_.size()));
    if (!out.ok())
        return out.result();
    for (const SpriteElementState& e : elements_) {
        StreamWriter element(stream);
        // The byte tells whether a texture record follows; an unused texture costs only this byte.
        element.u32(e.flags).u32(e.index).u8(e.texture.used() ? 1 : 0);
        if (!element.ok())
            return element.result();
        if (e.texture.used())
            if (const int32_t r = e.texture.writeRecord(stream); r < 0)
                return r;
    }
    return stream.tell() - start;
}

int32_t Sprite::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    std::string name = in.shortLengthString(kMaxName);
    if (in.failed())
        return -1;
    IdList objects, particles;
    if (!readIntArray(stream, objects) || !readIntArray(stream, particles))
        return -1;
    const Pose pose = readPose(in);
    const Pose inverse = readPose(in);
    const uint32_t flags = in.u32();
    // Each element is at least its two words and the presence byte.
    const uint32_t count = in.count(9);
    if (in.failed())
        return -1;
    // The elements are those of the sprite model: another count is refused.
    const KzModelSprite* m = model();
    // Without a loaded sprite model there is nothing to compare the count with, so the record is
    // refused as well.
    if (!m || count != m->sprites.size())
        return -1;
    std::vector<SpriteElementState> elements(count);
    for (uint32_t i = 0; i < count; ++i) {
        SpriteElementState& e = elements[i];
        e.index = i;
        StreamReader fields(stream);
        e.flags = fields.u32();
        e.index = fields.u32();
        // The stored index must lie inside the model: with 3 elements, 0 to 2 pass and 3 is
        // refused. The texture read starts at the presence byte.
        if (fields.failed() || e.index >= count || e.texture.read(stream) < 0)
            return -1;
        // Registration belongs to the running session, so a restored element starts unregistered
        // whatever was saved.
        e.flags &= ~SpriteElementState::kRegistered;
    }
    // Must come before elements_ is replaced, while the old elements are still there to be
    // released.
    releaseElements();
    instanceName_ = name;
    objectHide_ = std::move(objects);
    particleHide_ = std::move(particles);
    pose_ = pose;
    inversePose_ = inverse;
    // Reading takes no model reference and joins no render context, so the sprite may not count as
    // pushed.
    flags_ = flags & ~kPushed;
    elements_ = std::move(elements);
    return stream.tell() - start;
}

} // namespace qm
