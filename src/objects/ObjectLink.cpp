/*
 * Attaches an owner to another object by handle and works out the owner's pose from the target's
 * on request. The target is looked up again at each evaluation, so a deleted one is noticed there
 * and the link dropped. Saving and loading use the same field order: target, offset, bone name
 * length, bone name.
 */
#include "objects/ObjectLink.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/text/FixedText.h"
#include "objects/GameObject.h"
#include "objects/ObjectHandle.h"

namespace qm {

void ObjectLink::clear()
{
    target_ = 0;
    bone_.clear();
}

bool ObjectLink::set(const char* bone, const GameObject* target, const Pose& offset)
{
    clear();
    if (bone)
        bone_ = fixedText(bone);
    setObjectHandle(target, target_);
    offset_ = offset;
    return true;
}

bool ObjectLink::evaluate(Pose& out)
{
    out = Pose{};
    if (target_ == 0)
        return false;
    GameObject* target = resolveObjectHandle(target_);
    if (!target) {
        clear();
        return Log::error("Can't evaluate linked object [%s] position: Parent object deleted. Release link",
            owner_.displayName());
    }
    // A hidden target gives no pose, but the link is kept and works again once the target is
    // visible.
    if (!target->isVisible())
        return false;
    Pose targetPose;
    bool found;
    if (!bone_.empty()) {
        const int32_t index = target->boneIndex(bone_.c_str());
        // An unknown bone, with a negative index, falls back to the pose of the target itself.
        found = index >= 0 ? target->boneWorldMatrix(index, targetPose) : target->worldMatrix(targetPose);
        if (!found)
            Log::error("Can't link [%s] to <%s>->[%s]. Remove this link", owner_.displayName(), bone_.c_str(),
                target->displayName());
    } else {
        found = target->worldMatrix(targetPose);
        if (!found)
            Log::error("Can't link [%s] to [%s] bone. Remove this link", owner_.displayName(), target->displayName());
    }
    if (!found) {
        target_ = 0;
        return false;
    }
    // The offset is combined with the target's pose in place, and has to come first because the
    // order of a pose product matters.
    out = offset_;
    multiplyPoses(out, targetPose);
    return true;
}

int32_t ObjectLink::write(DataStream& stream) const
{
    // Refused before a byte is written; read refuses the same lengths.
    if (bone_.size() >= kNameSize)
        return -1;
    StreamWriter w(stream);
    w.u32(target_);
    writePose(w, offset_);
    w.u16(uint16_t(bone_.size()));
    w.bytes(bone_.data(), int32_t(bone_.size()));
    return w.result();
}

int32_t ObjectLink::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader r(stream);
    const uint32_t target = r.u32();
    const Pose offset = readPose(r);
    const uint16_t length = r.u16();
    if (length >= kNameSize || !r.fits(length, 1))
        return -1;
    std::string bone(length, '\0');
    r.bytes(bone.data(), length);
    if (!r.ok())
        return -1;
    // Assigned only after the whole record has been read, so a failed read leaves the link as it
    // was.
    target_ = target;
    offset_ = offset;
    bone_ = fixedText(bone);
    return stream.tell() - start;
}

} // namespace qm
