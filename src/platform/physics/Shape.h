#pragma once

#include <cstdint>
#include <string>

#include "platform/physics/Descs.h"

namespace qm::phys {

class Actor;

// One collision shape of an actor, owned by it.
class Shape {
public:
    virtual ~Shape() = default;
    virtual Actor& actor() = 0;
    virtual ShapeType type() const = 0;
    // The values the shape was made with (flags, group and sizes kept up to date).
    virtual const ShapeDesc& desc() const = 0;
    virtual std::uint32_t flags() const = 0;
    virtual void setFlag(std::uint32_t flag, bool on) = 0;
    virtual std::uint16_t group() const = 0;
    virtual void setGroup(std::uint16_t group) = 0;
    virtual std::uint32_t userData() const = 0;
    virtual void setUserData(std::uint32_t userData) = 0;
    virtual const std::string& name() const = 0;
    virtual void setName(const std::string& name) = 0;
    virtual Pose globalPose() const = 0;
    // World axis-aligned bounds.
    virtual void worldBounds(Vec3& min, Vec3& max) const = 0;
    // Whether the world axis-aligned box overlaps the shape itself.
    virtual bool overlapsAabb(Vec3 min, Vec3 max) const = 0;
    virtual Mesh* mesh() const = 0;
    // Capsule and box sizes of controller shapes and resized shapes.
    virtual void setCapsule(float radius, float height) = 0;
    virtual void setBoxDimensions(Vec3 halfExtents) = 0;
};

} // namespace qm::phys
