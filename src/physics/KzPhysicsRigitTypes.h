/*
 * Gives each rigit shape a class of its own behind the KzPhysicsRigit interface, so that code can
 * ask type(), height() or radius() without knowing the shape. Box, capsule and sphere add their
 * dimensions and override the three hooks that read, write and export them. Convex and mesh add no
 * fields and override no hook, so the base class's versions serve them.
 */
#pragma once

#include "physics/KzPhysicsRigit.h"

namespace qm {

// The rigit types; only box, capsule and sphere store a type part.
class KzPhysicsRigit_BOX final : public KzPhysicsRigit {
public:
    RigitType type() const override { return RigitType::Box; }
    const char* typeName() const override { return "box"; }
    // Height is the y component alone: a box of size (1, 2, 3) answers 2.
    float height() const override { return size.y; }

    Vector3 size;

protected:
    void readTypePart(StreamReader& in) override;
    void writeTypePart(StreamWriter& out) const override;
    void writeTypeXml(XmlNode& node) const override;
};

class KzPhysicsRigit_CAPSULE final : public KzPhysicsRigit {
public:
    RigitType type() const override { return RigitType::Capsule; }
    const char* typeName() const override { return "capsule"; }
    float height() const override { return capsuleHeight; }
    float radius() const override { return capsuleRadius; }
    // Takes only the y of the placement, so neither a sideways shift nor a rotation in
    // rigitToParent counts: a capsule placed at (1, 0.9, 0) answers 0.9.
    float verticalOffset() const override { return rigitToParent.translation.y; }

    float capsuleHeight = 0.0f;
    float capsuleRadius = 0.0f;

protected:
    void readTypePart(StreamReader& in) override;
    void writeTypePart(StreamWriter& out) const override;
    void writeTypeXml(XmlNode& node) const override;
};

class KzPhysicsRigit_SPHERE final : public KzPhysicsRigit {
public:
    RigitType type() const override { return RigitType::Sphere; }
    const char* typeName() const override { return "sphere"; }

    float sphereRadius = 0.0f;

protected:
    void readTypePart(StreamReader& in) override;
    void writeTypePart(StreamWriter& out) const override;
    void writeTypeXml(XmlNode& node) const override;
};

class KzPhysicsRigit_CONVEX final : public KzPhysicsRigit {
public:
    RigitType type() const override { return RigitType::Convex; }
    const char* typeName() const override { return "convex"; }
};

class KzPhysicsRigit_MESH final : public KzPhysicsRigit {
public:
    RigitType type() const override { return RigitType::Mesh; }
    const char* typeName() const override { return "mesh"; }
};

} // namespace qm
