#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/Constants.h"
#include "platform/physics/Math.h"

namespace qm::phys {

class Actor;
class ContactReport;
class ControllerHitReport;
class Mesh;
class TriggerReport;

// Four 32-bit words of group-mask filtering.
struct GroupsMask {
    std::uint32_t bits[4] = {0, 0, 0, 0};
};

struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Pose localPose;
    std::uint32_t flags = ShapeVisualization;
    std::uint16_t group = 0;
    GroupsMask groupsMask;
    std::uint16_t materialIndex = 0;
    float density = 1.0f;
    float mass = -1.0f; // below 0: from the density
    float skinWidth = -1.0f; // below 0: the SDK's default
    std::uint32_t userData = 0;
    std::string name;
    Vec3 dimensions{1, 1, 1}; // box half extents
    float radius = 1.0f; // sphere, capsule
    float height = 1.0f; // capsule: distance between the cap centres
    std::uint32_t capsuleFlags = 0;
    Vec3 planeNormal{0, 1, 0}; // plane: normal · p = planeDistance
    float planeDistance = 0.0f;
    Mesh* mesh = nullptr; // convex and mesh shapes; not owned

    bool isValid() const;
};

struct BodyDesc {
    float mass = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    float maxAngularVelocity = -1.0f; // below 0: the SDK's default
    float wakeUpCounter = 0.4f;
    float sleepLinearVelocity = -1.0f;
    std::uint32_t solverIterationCount = 4;
    std::uint32_t flags = 0;
    Vec3 linearVelocity;
    Vec3 angularVelocity;

    bool isValid() const;
};

struct ActorDesc {
    Pose globalPose;
    std::vector<ShapeDesc> shapes;
    bool hasBody = false; // without a body the actor is static
    BodyDesc body;
    float density = 0.0f; // used when the body's mass is 0
    std::uint32_t flags = 0;
    std::uint16_t group = 0;
    std::uint32_t userData = 0;
    std::string name;

    bool isValid() const;
};

// Friction, restitution and spring of a contact material (the surface record's layout).
struct MaterialDesc {
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vec3 dirOfAnisotropy{1, 0, 0};
    std::uint32_t flags = 0;
    CombineMode frictionCombineMode = CombineMode::Average;
    CombineMode restitutionCombineMode = CombineMode::Average;
    bool hasSpring = false;
    float spring = 0.0f, damper = 0.0f, targetValue = 0.0f;

    bool isValid() const;
};

struct JointLimit {
    float value = 0.0f, restitution = 0.0f, hardness = 1.0f;
};
struct SpringDesc {
    float spring = 0.0f, damper = 0.0f, targetValue = 0.0f;
};
struct MotorDesc {
    float velTarget = 0.0f, maxForce = 0.0f;
    bool freeSpin = false;
};

struct JointDesc {
    JointType type = JointType::Fixed;
    Actor* actors[2] = {nullptr, nullptr}; // none: the world
    Vec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
    Vec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
    Vec3 localAnchor[2];
    float maxForce = 3.4e38f, maxTorque = 3.4e38f; // breaking limits
    std::uint32_t jointFlags = JointVisualization;
    std::uint32_t typeFlags = 0; // the joint kind's own flags
    std::string name;
    std::uint32_t userData = 0;
    ProjectionMode projectionMode = ProjectionMode::None;
    float projectionDistance = 1.0f, projectionAngle = 0.0872f;
    // Spherical
    Vec3 swingAxis{0, 0, 1};
    JointLimit twistLimitLow, twistLimitHigh, swingLimit;
    SpringDesc twistSpring, swingSpring, jointSpring;
    // Revolute
    JointLimit limitLow, limitHigh;
    MotorDesc motor;
    SpringDesc spring;
    // Distance
    float maxDistance = 0.0f, minDistance = 0.0f;
    // Pulley
    Vec3 pulley[2];
    float distance = 0.0f, stiffness = 1.0f, ratio = 1.0f;

    // Sets both local anchors (or axes) from one world point (or direction), using the
    // actors' current poses; a side without actor takes the world value itself.
    void setGlobalAnchor(Vec3 anchor);
    void setGlobalAxis(Vec3 axis);
    bool isValid() const;
};

struct ControllerDesc {
    enum class Kind : std::uint32_t { Box = 0, Capsule = 1 };
    Kind kind = Kind::Capsule;
    double position[3] = {0, 0, 0};
    std::uint32_t upDirection = 1; // 0 x, 1 y, 2 z
    float slopeLimit = 0.707f; // cosine of the steepest walkable slope
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    float radius = 0.5f, height = 1.0f; // capsule
    Vec3 extents{0.5f, 1.0f, 0.5f}; // box half extents
    ControllerHitReport* hitReport = nullptr;
    std::uint32_t userData = 0;

    bool isValid() const;
};

struct SceneDesc {
    Vec3 gravity;
    float maxTimestep = 1.0f / 60.0f;
    std::uint32_t maxIter = 8;
    TimeStepMethod timeStepMethod = TimeStepMethod::Fixed;
    SimulationType simType = SimulationType::Software;
    std::uint32_t flags = 0;
    std::uint32_t userData = 0;
    TriggerReport* triggerReport = nullptr;
    ContactReport* contactReport = nullptr;

    bool isValid() const;
};

// A triangle mesh before cooking: 32-bit indices, one optional material index per triangle.
struct MeshDesc {
    std::vector<Vec3> points;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<std::uint16_t> materialIndices; // empty or one per triangle
    bool convex = false;

    bool isValid() const;
};

} // namespace qm::phys
