#pragma once

#include <cstdint>

namespace qm {

// What a physics model asks of the scene model that owns it, besides the world and bone
// poses every game object answers. The model object implements it; physics sits beside
// the models and cannot name them.
class PhysicsOwner {
public:
    // The owner's flags the physics model sets or clears.
    enum Bit : uint32_t { DRIVEN = 0x1, POSE = 0x2, LIGHTS = 0x4, KEEP_ACTIVE = 0x8 };

    virtual ~PhysicsOwner() = default;
    // The type of the owner's movement controller, 0 without one.
    virtual int32_t physicsControllerType() const = 0;
    // Gives the owner a movement controller of that type (1: character).
    virtual bool givePhysicsController(uint32_t type) = 0;
    // Sets the bits given in `mask` to their values in `bits`.
    virtual void setPhysicsBits(uint32_t mask, uint32_t bits) = 0;
    // Whether the bone moved this frame (-1: whether the owner itself moved).
    virtual bool physicsPoseChanged(int32_t bone) = 0;
};

} // namespace qm
