/*
 * Declares the concrete joint kinds behind the KzPhysicsDataJoint interface. Four of them carry
 * values of their own and override the protected read and write hooks, which the base calls after
 * the common fields; the remaining kinds share one class that only remembers its type. Callers
 * normally get these objects from KzPhysicsDataJoint::create and use them through the base.
 */
#pragma once

#include "physics/KzPhysicsDataJoint.h"

namespace qm {

// Twist has a low and a high limit, while swing has a single one.
class KzPhysicsDataJoint_SPHERICAL final : public KzPhysicsDataJoint {
public:
    DataJointType type() const override { return DataJointType::Spherical; }
    const char* typeName() const override { return "Spherical"; }
    void describe(phys::JointDesc& desc) const override;

    Vector3 swingAxis;
    float projectionDistance = 0.0f;
    JointLimitValues twistLimitLow, twistLimitHigh, swingLimit;
    JointSpringValues twistSpring, swingSpring, jointSpring;

protected:
    void readTypePart(StreamReader& in) override;
    void writeTypePart(StreamWriter& out) const override;
};

// The limits, motor and spring take effect only when their bit in the base flags is set.
class KzPhysicsDataJoint_REVOLUTE final : public KzPhysicsDataJoint {
public:
    DataJointType type() const override { return DataJointType::Revolute; }
    const char* typeName() const override { return "Revolute"; }
    void describe(phys::JointDesc& desc) const override;

    JointLimitValues limitLow, limitHigh;
    JointMotorValues motor;
    JointSpringValues spring;
    float projectionDistance = 0.0f, projectionAngle = 0.0f;

protected:
    void readTypePart(StreamReader& in) override;
    void writeTypePart(StreamWriter& out) const override;
};

// Each bound has its own enable bit, so a joint may use the maximum, the minimum, both or neither.
class KzPhysicsDataJoint_DISTANCE final : public KzPhysicsDataJoint {
public:
    DataJointType type() const override { return DataJointType::Distance; }
    const char* typeName() const override { return "Distance"; }
    void describe(phys::JointDesc& desc) const override;

    float maxDistance = 0.0f, minDistance = 0.0f;
    JointSpringValues spring;

protected:
    void readTypePart(StreamReader& in) override;
    void writeTypePart(StreamWriter& out) const override;
};

class KzPhysicsDataJoint_PULLEY final : public KzPhysicsDataJoint {
public:
    DataJointType type() const override { return DataJointType::Pulley; }
    const char* typeName() const override { return "Pulley"; }
    void describe(phys::JointDesc& desc) const override;

    // One point for each side, in the same order as the base's actors.
    Vector3 pulley[2];
    float distance = 0.0f, stiffness = 0.0f, ratio = 0.0f;
    JointMotorValues motor;

protected:
    void readTypePart(StreamReader& in) override;
    void writeTypePart(StreamWriter& out) const override;
};

// The kinds without a type part of their own.
class KzPhysicsDataJointPlain final : public KzPhysicsDataJoint {
public:
    // Accepts any type without a check; create passes only the five kinds without a type part, and
    // describe treats anything it does not list as Fixed.
    explicit KzPhysicsDataJointPlain(DataJointType type) : type_(type) {}
    DataJointType type() const override { return type_; }
    const char* typeName() const override;
    void describe(phys::JointDesc& desc) const override;

private:
    DataJointType type_;
};

} // namespace qm
