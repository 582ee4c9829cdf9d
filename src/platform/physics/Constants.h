#pragma once

#include <cstdint>

// Numbers of the original physics SDK, kept where data or save games store them.
namespace qm::phys {

// Results of creating the SDK (the texts are the engine's).
enum class SdkCreateError : std::uint32_t {
    None = 0,
    LibrariesNotFound = 1,
    WrongVersion = 2,
    InvalidDescriptor = 3,
    CardCommunication = 4,
    CardReset = 5,
    CardInUse = 6,
    CardFirmware = 7,
};

// Codes given to OutputStream::reportError.
enum ErrorCode : std::int32_t {
    ErrInvalidParameter = 1,
    ErrInvalidOperation = 2,
    ErrOutOfMemory = 3,
    ErrInfo = 205,
    ErrWarning = 206,
};

// SDK parameters by number; only these have a meaning here, others are stored.
enum SdkParameter : std::int32_t {
    ParamSkinWidth = 1,
    ParamContinuousCd = 8,
    ParamVisualizationScale = 9,
};

enum class ShapeType : std::uint32_t {
    Plane = 0,
    Sphere = 1,
    Box = 2,
    Capsule = 3,
    Convex = 5,
    Mesh = 6,
};

enum ShapeFlag : std::uint32_t {
    ShapeTriggerOnEnter = 1u << 0,
    ShapeTriggerOnLeave = 1u << 1,
    ShapeTriggerOnStay = 1u << 2,
    ShapeTriggerEnable = ShapeTriggerOnEnter | ShapeTriggerOnLeave | ShapeTriggerOnStay,
    ShapeVisualization = 1u << 3,
    ShapeDisableCollision = 1u << 4,
    ShapeFeatureIndices = 1u << 5,
    ShapeDisableRaycasting = 1u << 6,
};

// Capsule shape flag: a swept shape (kept, no effect on collision here).
enum CapsuleFlag : std::uint32_t { CapsuleSweptShape = 1u << 0 };

enum ActorFlag : std::uint32_t { ActorDisableCollision = 1u << 0 };

enum BodyFlag : std::uint32_t {
    BodyDisableGravity = 1u << 0,
    BodyKinematic = 1u << 7,
};

enum class ForceMode : std::uint32_t {
    Force = 0,
    Impulse = 1,
    VelocityChange = 2,
    SmoothImpulse = 3,
    SmoothVelocityChange = 4,
    Acceleration = 5,
};

// Trigger report status bits (the same bits as the trigger shape flags).
enum TriggerStatus : std::uint32_t {
    TriggerEnter = 1u << 0,
    TriggerLeave = 1u << 1,
    TriggerStay = 1u << 2,
};

// Actor-group pair flags and contact report events.
enum ContactPairFlag : std::uint32_t {
    NotifyOnStartTouch = 1u << 1,
    NotifyOnEndTouch = 1u << 2,
    NotifyOnTouch = 1u << 3,
};

enum class FilterOp : std::uint32_t { And = 0, Or = 1, Xor = 2, Nand = 3, Nor = 4, Nxor = 5, SwapAnd = 6 };

enum class JointType : std::uint32_t {
    Prismatic = 0,
    Revolute = 1,
    Cylindrical = 2,
    Spherical = 3,
    PointOnLine = 4,
    PointInPlane = 5,
    Distance = 6,
    Pulley = 7,
    Fixed = 8,
};

enum JointFlag : std::uint32_t {
    JointCollisionEnabled = 1u << 0,
    JointVisualization = 1u << 1,
};

enum RevoluteJointFlag : std::uint32_t {
    RevoluteLimitEnabled = 1u << 0,
    RevoluteMotorEnabled = 1u << 1,
    RevoluteSpringEnabled = 1u << 2,
};

enum SphericalJointFlag : std::uint32_t {
    SphericalTwistLimitEnabled = 1u << 0,
    SphericalSwingLimitEnabled = 1u << 1,
    SphericalTwistSpringEnabled = 1u << 2,
    SphericalSwingSpringEnabled = 1u << 3,
    SphericalJointSpringEnabled = 1u << 4,
};

enum DistanceJointFlag : std::uint32_t {
    DistanceMaxEnabled = 1u << 0,
    DistanceMinEnabled = 1u << 1,
    DistanceSpringEnabled = 1u << 2,
};

enum PulleyJointFlag : std::uint32_t {
    PulleyIsRigid = 1u << 0,
    PulleyMotorEnabled = 1u << 1,
};

enum class ProjectionMode : std::uint32_t { None = 0, PointMinDist = 1 };

// Collision flags of a character controller move.
enum ControllerCollision : std::uint32_t {
    CollisionSides = 1u << 0,
    CollisionUp = 1u << 1,
    CollisionDown = 1u << 2,
};

enum class ShapesType : std::uint32_t { Static = 1, Dynamic = 2, All = 3 };

enum class CombineMode : std::uint32_t { Average = 0, Min = 1, Multiply = 2, Max = 3 };

enum MaterialFlag : std::uint32_t {
    MaterialAnisotropic = 1u << 0,
    MaterialSpringContact = 1u << 2,
};

enum class SimulationType : std::uint32_t { Software = 0, Hardware = 1 };
enum class TimeStepMethod : std::uint32_t { Fixed = 0, Variable = 1 };

constexpr int kGroupCount = 32;
constexpr std::uint32_t kAllGroups = 0xffffffffu;

} // namespace qm::phys
