/*
 * Stores, loads, exports and describes the joints of a physics model. A reader consumes the magic
 * and type id, asks the factory for the matching class, and lets the shared read take the common
 * fields before the virtual type part. Writing follows the same path in the same order, so each
 * read helper and its write twin must change together. For building, describe copies the kind's
 * own values into an SDK descriptor and translates the stored flag bits into SDK flags.
 */
#include "physics/KzPhysicsDataJoint.h"

#include "core/math/MathStream.h"
#include "core/math/PoseXml.h"
#include "core/xml/XmlNode.h"
#include "physics/KzPhysicsDataJointTypes.h"
#include "physics/PhysicsNames.h"
#include "physics/PhysicsPose.h"
#include "platform/physics/Descs.h"

namespace qm {

namespace {

// Indexed by bit number, so the order must follow KzPhysicsDataJoint::Flag: bit 7 is BREAKABLE and
// entry 7 is "breakable". A new flag needs a name here and a higher loop bound in writeXml.
constexpr const char* kFlagNames[] = {
    "limit enabled", "spring enabled", "motor enabled", "twist limit enabled", "swing limit enabled",
    "twist spring enabled", "swing spring enabled", "breakable", "collision enable", "projection enable",
    "min distance enable", "max distance enable",
};

// Indexed by the DataJointType value, which is why the kinds with classes of their own also hold a
// place: PointPlane is 6 and must find "Point on plane" at entry 6.
constexpr const char* kPlainNames[] = {
    "Spherical", "Revolute", "Prismatic", "Cylindrical", "Fixed", "Distance", "Point on plane", "Point on line",
    "Pulley",
};

void readLimit(StreamReader& in, JointLimitValues& v)
{
    v.value = in.f32();
    v.restitution = in.f32();
    v.hardness = in.f32();
}

void writeLimit(StreamWriter& out, const JointLimitValues& v)
{
    out.f32(v.value).f32(v.restitution).f32(v.hardness);
}

void readSpring(StreamReader& in, JointSpringValues& v)
{
    v.spring = in.f32();
    v.damper = in.f32();
    v.targetValue = in.f32();
}

void writeSpring(StreamWriter& out, const JointSpringValues& v)
{
    out.f32(v.spring).f32(v.damper).f32(v.targetValue);
}

void readMotor(StreamReader& in, JointMotorValues& v)
{
    v.velocityTarget = in.f32();
    v.maxForce = in.f32();
    // Kept as the raw 32-bit word, so writeMotor gives back exactly what was read; motorOf treats
    // every nonzero value as true.
    v.freeSpin = in.u32();
}

void writeMotor(StreamWriter& out, const JointMotorValues& v)
{
    out.f32(v.velocityTarget).f32(v.maxForce).u32(v.freeSpin);
}

phys::JointLimit limitOf(const JointLimitValues& v)
{
    return {v.value, v.restitution, v.hardness};
}

phys::SpringDesc springOf(const JointSpringValues& v)
{
    return {v.spring, v.damper, v.targetValue};
}

phys::MotorDesc motorOf(const JointMotorValues& v)
{
    return {v.velocityTarget, v.maxForce, v.freeSpin != 0};
}

// Maps one stored switch to one SDK bit, letting describe join the results with OR. Stored flags
// of 0x05 (limit and motor) on a revolute joint give RevoluteLimitEnabled | RevoluteMotorEnabled
// and no spring bit.
uint32_t flagIf(bool on, uint32_t flag)
{
    return on ? flag : 0;
}

// A side takes 40 bytes: the 4-byte element index and three vectors of three floats. The index is
// not checked here, since the actor list is only known when the joint is built.
void readActor(StreamReader& in, JointActorRecord& actor)
{
    actor.element = in.i32();
    actor.anchor = readVector(in);
    actor.normal = readVector(in);
    actor.axis = readVector(in);
}

void writeActor(StreamWriter& out, const JointActorRecord& actor)
{
    out.i32(actor.element);
    writeVector(out, actor.anchor);
    writeVector(out, actor.normal);
    writeVector(out, actor.axis);
}

} // namespace

// The enum has a fixed underlying type, so casting an unknown id is well defined; an id such as 9
// matches no case and falls through to null. A new kind needs a case here, or files holding it are
// rejected.
std::unique_ptr<KzPhysicsDataJoint> KzPhysicsDataJoint::create(uint32_t type)
{
    switch (DataJointType(type)) {
    case DataJointType::Spherical: return std::make_unique<KzPhysicsDataJoint_SPHERICAL>();
    case DataJointType::Revolute: return std::make_unique<KzPhysicsDataJoint_REVOLUTE>();
    case DataJointType::Distance: return std::make_unique<KzPhysicsDataJoint_DISTANCE>();
    case DataJointType::Pulley: return std::make_unique<KzPhysicsDataJoint_PULLEY>();
    case DataJointType::Prismatic:
    case DataJointType::Cylindrical:
    case DataJointType::Fixed:
    case DataJointType::PointPlane:
    case DataJointType::PointLine: return std::make_unique<KzPhysicsDataJointPlain>(DataJointType(type));
    }
    return nullptr;
}

// Expects the stream just after the type id, because that id had to be read to choose this
// object's class. The stream state is only tested at the end, so after a false result the fields
// may be partly filled and the joint should be dropped.
bool KzPhysicsDataJoint::read(StreamReader& in)
{
    id = readCutName8(in);
    flags = in.u32();
    readActor(in, actors[0]);
    readActor(in, actors[1]);
    maxForce = in.f32();
    maxTorque = in.f32();
    readTypePart(in);
    return in.ok();
}

// Unlike read, this starts with the magic and type id, so its output is a whole record as
// KzPhysicsModelData::readJoints expects it.
void KzPhysicsDataJoint::write(StreamWriter& out) const
{
    out.u32(kMagic).u32(uint32_t(type()));
    writeName8Cut(out, id);
    out.u32(flags);
    writeActor(out, actors[0]);
    writeActor(out, actors[1]);
    out.f32(maxForce).f32(maxTorque);
    writeTypePart(out);
}

// Exports only the values common to all kinds; limits, springs, motors and other type parts are
// left out, so the XML cannot rebuild a joint.
void KzPhysicsDataJoint::writeXml(XmlNode& parent) const
{
    XmlNode& node = parent.addChild("joint");
    node.setAttribute("id", "%s", id.c_str());
    node.setAttribute("type", "%s", typeName());
    XmlNode& flagNodes = node.addChild("flags");
    // 12 is the number of entries in kFlagNames; higher bits are skipped rather than read past the
    // table.
    for (uint32_t bit = 0; bit < 12; ++bit) {
        if (flags & (1u << bit))
            flagNodes.addTextChild("flag", "%s", kFlagNames[bit]);
    }
    XmlNode& actorNodes = node.addChild("actors");
    for (const JointActorRecord& actor : actors) {
        XmlNode& a = actorNodes.addChild("actor");
        a.setAttribute("index", "%i", actor.element);
        writeVectorXml("anchor", a, actor.anchor);
        writeVectorXml("normal", a, actor.normal);
        writeVectorXml("axis", a, actor.axis);
    }
    // The limits default to 3.4e38, which would print as a very long number, so they appear only
    // for joints marked breakable.
    if (has(BREAKABLE)) {
        XmlNode& breakable = node.addChild("breakable");
        breakable.addTextChild("maxForce", "%5.2f", double(maxForce));
        breakable.addTextChild("maxTorque", "%5.2f", double(maxTorque));
    }
}

// The field order is the file layout and must match writeTypePart; the three limits come before
// the three springs.
void KzPhysicsDataJoint_SPHERICAL::readTypePart(StreamReader& in)
{
    swingAxis = readVector(in);
    projectionDistance = in.f32();
    readLimit(in, twistLimitLow);
    readLimit(in, twistLimitHigh);
    readLimit(in, swingLimit);
    readSpring(in, twistSpring);
    readSpring(in, swingSpring);
    readSpring(in, jointSpring);
}

void KzPhysicsDataJoint_SPHERICAL::writeTypePart(StreamWriter& out) const
{
    writeVector(out, swingAxis);
    out.f32(projectionDistance);
    writeLimit(out, twistLimitLow);
    writeLimit(out, twistLimitHigh);
    writeLimit(out, swingLimit);
    writeSpring(out, twistSpring);
    writeSpring(out, swingSpring);
    writeSpring(out, jointSpring);
}

// Values are copied even when their switch is off; typeFlags decides which of them the SDK
// applies.
void KzPhysicsDataJoint_SPHERICAL::describe(phys::JointDesc& desc) const
{
    desc.type = phys::JointType::Spherical;
    desc.swingAxis = toPhys(swingAxis);
    desc.projectionDistance = projectionDistance;
    desc.twistLimitLow = limitOf(twistLimitLow);
    desc.twistLimitHigh = limitOf(twistLimitHigh);
    desc.swingLimit = limitOf(swingLimit);
    desc.twistSpring = springOf(twistSpring);
    desc.swingSpring = springOf(swingSpring);
    desc.jointSpring = springOf(jointSpring);
    desc.typeFlags = flagIf(has(TWIST_LIMIT_ENABLED), phys::SphericalTwistLimitEnabled) |
                     flagIf(has(SWING_LIMIT_ENABLED), phys::SphericalSwingLimitEnabled) |
                     flagIf(has(TWIST_SPRING_ENABLED), phys::SphericalTwistSpringEnabled) |
                     flagIf(has(SWING_SPRING_ENABLED), phys::SphericalSwingSpringEnabled) |
                     flagIf(has(SPRING_ENABLED), phys::SphericalJointSpringEnabled);
    // A set PROJECTION_ENABLE bit turns projection on here, the opposite of the revolute kind.
    desc.projectionMode = has(PROJECTION_ENABLE) ? phys::ProjectionMode::PointMinDist : phys::ProjectionMode::None;
}

// Here the projection values end the record, while the spherical kind stores its projection
// distance near the start.
void KzPhysicsDataJoint_REVOLUTE::readTypePart(StreamReader& in)
{
    readLimit(in, limitLow);
    readLimit(in, limitHigh);
    readMotor(in, motor);
    readSpring(in, spring);
    projectionDistance = in.f32();
    projectionAngle = in.f32();
}

void KzPhysicsDataJoint_REVOLUTE::writeTypePart(StreamWriter& out) const
{
    writeLimit(out, limitLow);
    writeLimit(out, limitHigh);
    writeMotor(out, motor);
    writeSpring(out, spring);
    out.f32(projectionDistance).f32(projectionAngle);
}

// One spring and one motor serve the single hinge, so the general LIMIT, SPRING and MOTOR bits are
// used and the twist and swing bits are ignored.
void KzPhysicsDataJoint_REVOLUTE::describe(phys::JointDesc& desc) const
{
    desc.type = phys::JointType::Revolute;
    desc.limitLow = limitOf(limitLow);
    desc.limitHigh = limitOf(limitHigh);
    desc.motor = motorOf(motor);
    desc.spring = springOf(spring);
    desc.projectionDistance = projectionDistance;
    desc.projectionAngle = projectionAngle;
    desc.typeFlags = flagIf(has(LIMIT_ENABLED), phys::RevoluteLimitEnabled) |
                     flagIf(has(MOTOR_ENABLED), phys::RevoluteMotorEnabled) |
                     flagIf(has(SPRING_ENABLED), phys::RevoluteSpringEnabled);
    // The stored switch reads the other way round for this kind.
    desc.projectionMode = has(PROJECTION_ENABLE) ? phys::ProjectionMode::None : phys::ProjectionMode::PointMinDist;
}

// The maximum is stored before the minimum; swapping the two lines would still read without error
// but exchange the limits.
void KzPhysicsDataJoint_DISTANCE::readTypePart(StreamReader& in)
{
    maxDistance = in.f32();
    minDistance = in.f32();
    readSpring(in, spring);
}

void KzPhysicsDataJoint_DISTANCE::writeTypePart(StreamWriter& out) const
{
    out.f32(maxDistance).f32(minDistance);
    writeSpring(out, spring);
}

void KzPhysicsDataJoint_DISTANCE::describe(phys::JointDesc& desc) const
{
    desc.type = phys::JointType::Distance;
    desc.maxDistance = maxDistance;
    desc.minDistance = minDistance;
    desc.spring = springOf(spring);
    desc.typeFlags = flagIf(has(MAX_DISTANCE_ENABLE), phys::DistanceMaxEnabled) |
                     flagIf(has(MIN_DISTANCE_ENABLE), phys::DistanceMinEnabled) |
                     flagIf(has(SPRING_ENABLED), phys::DistanceSpringEnabled);
}

void KzPhysicsDataJoint_PULLEY::readTypePart(StreamReader& in)
{
    pulley[0] = readVector(in);
    pulley[1] = readVector(in);
    distance = in.f32();
    stiffness = in.f32();
    ratio = in.f32();
    readMotor(in, motor);
}

void KzPhysicsDataJoint_PULLEY::writeTypePart(StreamWriter& out) const
{
    writeVector(out, pulley[0]);
    writeVector(out, pulley[1]);
    out.f32(distance).f32(stiffness).f32(ratio);
    writeMotor(out, motor);
}

void KzPhysicsDataJoint_PULLEY::describe(phys::JointDesc& desc) const
{
    desc.type = phys::JointType::Pulley;
    desc.pulley[0] = toPhys(pulley[0]);
    desc.pulley[1] = toPhys(pulley[1]);
    desc.distance = distance;
    desc.stiffness = stiffness;
    desc.ratio = ratio;
    desc.motor = motorOf(motor);
    // This kind has no minimum distance, and the stored MIN_DISTANCE_ENABLE bit selects a rigid
    // pulley instead.
    desc.typeFlags = flagIf(has(MIN_DISTANCE_ENABLE), phys::PulleyIsRigid) |
                     flagIf(has(MOTOR_ENABLED), phys::PulleyMotorEnabled);
}

const char* KzPhysicsDataJointPlain::typeName() const
{
    return kPlainNames[uint32_t(type_)];
}

// Only the SDK kind is set; limit, spring and motor bits in the stored flags have no effect on
// these joints. Fixed has no case of its own and is reached through default, as would be any kind
// added without a case.
void KzPhysicsDataJointPlain::describe(phys::JointDesc& desc) const
{
    switch (type_) {
    case DataJointType::Prismatic: desc.type = phys::JointType::Prismatic; break;
    case DataJointType::Cylindrical: desc.type = phys::JointType::Cylindrical; break;
    case DataJointType::PointPlane: desc.type = phys::JointType::PointInPlane; break;
    case DataJointType::PointLine: desc.type = phys::JointType::PointOnLine; break;
    default: desc.type = phys::JointType::Fixed; break;
    }
}

} // namespace qm
