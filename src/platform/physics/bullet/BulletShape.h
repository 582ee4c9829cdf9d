/*
 * Declares the shape that ties an actor, a description and a Bullet collision shape together. Most
 * getters read straight from the description, while the setters that affect collision also notify
 * the actor or its scene.
 */
#pragma once

#include <memory>

#include "platform/physics/Shape.h"

class btCollisionShape;

namespace qm::phys::bullet {

class BulletActor;
class BulletMesh;

// One shape of an actor. It owns its collision shape, except a mesh's, which is shared.
class BulletShape final : public Shape {
public:
    BulletShape(BulletActor& actor, const ShapeDesc& desc);
    ~BulletShape() override;

    Actor& actor() override;
    ShapeType type() const override { return desc_.type; }
    const ShapeDesc& desc() const override { return desc_; }
    std::uint32_t flags() const override { return desc_.flags; }
    void setFlag(std::uint32_t flag, bool on) override;
    std::uint16_t group() const override { return desc_.group; }
    void setGroup(std::uint16_t group) override;
    std::uint32_t userData() const override { return desc_.userData; }
    void setUserData(std::uint32_t userData) override { desc_.userData = userData; }
    const std::string& name() const override { return desc_.name; }
    void setName(const std::string& name) override { desc_.name = name; }
    Pose globalPose() const override;
    void worldBounds(Vec3& min, Vec3& max) const override;
    bool overlapsAabb(Vec3 min, Vec3 max) const override;
    Mesh* mesh() const override { return desc_.mesh; }
    void setCapsule(float radius, float height) override;
    void setBoxDimensions(Vec3 halfExtents) override;

    // Not to be kept across setCapsule or setBoxDimensions, which replace a primitive's object.
    btCollisionShape* collisionShape() const { return shape_; }
    BulletActor& owner() const { return actor_; }
    bool isTrigger() const { return (desc_.flags & ShapeTriggerEnable) != 0; }
    // The material index at a hit: the triangle's own for meshes that carry them.
    std::uint16_t materialAt(int triangle) const;

private:
    // For primitives only: it would put an empty owned_ in place of a mesh's shared shape.
    void rebuild();

    BulletActor& actor_;
    // A private copy, kept current by the setters, from which rebuild makes the primitive anew.
    ShapeDesc desc_;
    // Null for primitives; otherwise this shape holds one reference on it until destroyed.
    BulletMesh* mesh_ = nullptr;
    std::unique_ptr<btCollisionShape> owned_;
    // Points at owned_ for a primitive and at the mesh's shape otherwise, in which case owned_
    // stays empty.
    btCollisionShape* shape_ = nullptr;
};

} // namespace qm::phys::bullet
