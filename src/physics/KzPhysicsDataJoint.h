#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class StreamReader;
class StreamWriter;
class XmlNode;

namespace phys {
struct JointDesc;
}

enum class DataJointType : uint32_t {
    Spherical = 0,
    Revolute = 1,
    Prismatic = 2,
    Cylindrical = 3,
    Fixed = 4,
    Distance = 5,
    PointPlane = 6,
    PointLine = 7,
    Pulley = 8,
};

// One side of a joint: the rigit (element) index and its local frame values.
struct JointActorRecord {
    int32_t element = 0;
    Vector3 anchor;
    Vector3 normal;
    Vector3 axis;
};

struct JointLimitValues {
    float value = 0.0f, restitution = 0.0f, hardness = 0.0f;
};
struct JointSpringValues {
    float spring = 0.0f, damper = 0.0f, targetValue = 0.0f;
};
struct JointMotorValues {
    float velocityTarget = 0.0f, maxForce = 0.0f;
    uint32_t freeSpin = 0;
};

// One joint of a physics model between two of its rigits.
class KzPhysicsDataJoint {
public:
    enum Flag : uint32_t {
        LIMIT_ENABLED = 1u << 0,
        SPRING_ENABLED = 1u << 1,
        MOTOR_ENABLED = 1u << 2,
        TWIST_LIMIT_ENABLED = 1u << 3,
        SWING_LIMIT_ENABLED = 1u << 4,
        TWIST_SPRING_ENABLED = 1u << 5,
        SWING_SPRING_ENABLED = 1u << 6,
        BREAKABLE = 1u << 7,
        COLLISION_ENABLE = 1u << 8,
        PROJECTION_ENABLE = 1u << 9,
        MIN_DISTANCE_ENABLE = 1u << 10,
        MAX_DISTANCE_ENABLE = 1u << 11,
    };
    static constexpr uint32_t kMagic = 0x00AF8111u;
    static constexpr uint64_t kMinStoredSize = 101;

    virtual ~KzPhysicsDataJoint() = default;
    // A joint of a stored type id; null for an unknown one.
    static std::unique_ptr<KzPhysicsDataJoint> create(uint32_t type);

    virtual DataJointType type() const = 0;
    virtual const char* typeName() const = 0;
    // Fills the SDK joint kind and the type's own values and flags.
    virtual void describe(phys::JointDesc& desc) const = 0;

    // The part after magic and type id; false when the stream runs short.
    bool read(StreamReader& in);
    void write(StreamWriter& out) const;
    void writeXml(XmlNode& parent) const;
    bool has(uint32_t flag) const { return (flags & flag) != 0; }

    std::string id;
    uint32_t flags = 0;
    JointActorRecord actors[2];
    // Breaking limits; unbreakable unless a file says otherwise.
    float maxForce = 3.4e38f;
    float maxTorque = 3.4e38f;

protected:
    virtual void readTypePart(StreamReader&) {}
    virtual void writeTypePart(StreamWriter&) const {}
};

} // namespace qm
