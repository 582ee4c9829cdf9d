// The saved state of a physics model. SDK pointers are not kept: the snapshot restore
// relinks actors and joints after loading.
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "physics/PhysicsModel.h"

namespace qm {

int32_t PhysicsModel::writeState(DataStream& stream)
{
    const int32_t smoother = smoother_.write(stream);
    if (smoother < 0)
        return smoother;
    StreamWriter out(stream);
    writeVector(out, scale_);
    out.u32(scene_).i32(ownerId_).u32(flags_).i32(masterIndex_);
    out.u32(uint32_t(elements_.size()));
    for (const PhysicsElement& element : elements_) {
        out.u32(element.flags);
        writeVector(out, element.pendingMove);
        out.u32(0); // the SDK pointer's place
    }
    out.u32(uint32_t(joints_.size()));
    for (size_t i = 0; i < joints_.size(); ++i)
        out.u32(0);
    return out.ok() ? smoother + out.result() : out.result();
}

int32_t PhysicsModel::readState(DataStream& stream)
{
    // The smoother runs on the game clock, which the save restores: its stage times hold.
    const int32_t smoother = smoother_.read(stream, true);
    if (smoother < 0)
        return smoother;
    const int32_t start = stream.tell();
    StreamReader in(stream);
    scale_ = readVector(in);
    scene_ = in.u32();
    ownerId_ = in.i32();
    flags_ = in.u32();
    masterIndex_ = in.i32();
    elements_.assign(in.count(PhysicsElement::kStoredSize), PhysicsElement{});
    for (PhysicsElement& element : elements_) {
        element.flags = in.u32();
        element.pendingMove = readVector(in);
        in.u32();
    }
    joints_.assign(in.count(4), nullptr);
    for (size_t i = 0; i < joints_.size(); ++i)
        in.u32();
    // A master index is -1 or names one of the saved elements.
    if (masterIndex_ < -1 || (masterIndex_ >= 0 && size_t(masterIndex_) >= elements_.size()))
        in.fail();
    if (in.failed()) {
        masterIndex_ = -1;
        elements_.clear();
        joints_.clear();
        return -1;
    }
    flags_ = (flags_ & ~PUSHED) | INITIALISED;
    smootherRead_ = true;
    return smoother + stream.tell() - start;
}

} // namespace qm
