#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <string>

namespace qm {

class DataStream;
class GameObject;

// The attachment of an owner object to a target object or to one of its bones.
class ObjectLink {
public:
    explicit ObjectLink(GameObject& owner) : owner_(owner) {}

    // Links to target (a null target reports and leaves no link), at bone when one is given.
    bool set(const char* bone, const GameObject* target, const Pose& offset);
    // The offset in front of the target's (or its bone's) world pose; false without one.
    bool evaluate(Pose& out);
    // The link record: bytes transferred, or negative. A bone name beyond 127
    // characters is refused, never stored.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    uint32_t target() const { return target_; }
    const std::string& bone() const { return bone_; }
    const Pose& offset() const { return offset_; }
    // No target, no bone.
    void clear();

private:

    GameObject& owner_;
    uint32_t target_ = 0;
    Pose offset_;
    std::string bone_;
};

} // namespace qm
