#pragma once

#include <cstdint>

#include "platform/physics/Descs.h"

namespace qm::phys {

class Actor;

// A character controller: a kinematic capsule or box that moves by sweeping through its
// scene, climbing steps up to the step offset and refusing slopes steeper than its limit.
class Controller {
public:
    virtual ~Controller() = default;
    virtual ControllerDesc::Kind kind() const = 0;
    // Moves by `displacement` against the shapes of the groups in `activeGroups` (one bit per
    // group); returns the ControllerCollision bits of the move. Hits are reported to the
    // controller's hit report while it moves.
    virtual std::uint32_t move(Vec3 displacement, std::uint32_t activeGroups, float minDistance,
                               float sharpness, const GroupsMask* groupsMask = nullptr) = 0;
    virtual void setPosition(const double position[3]) = 0;
    virtual void position(double out[3]) const = 0;
    // The position after the sharpness filter of the last move.
    virtual void filteredPosition(double out[3]) const = 0;
    virtual Actor& actor() = 0;
    virtual float stepOffset() const = 0;
    virtual void setStepOffset(float offset) = 0;
    virtual float radius() const = 0;
    virtual float height() const = 0;
    virtual Vec3 extents() const = 0;
    virtual void setRadius(float radius) = 0;
    virtual void setHeight(float height) = 0;
    virtual void setExtents(Vec3 extents) = 0;
    // Tells the controller that shapes around it changed outside of its moves.
    virtual void reportSceneChanged() = 0;
    virtual std::uint32_t userData() const = 0;
    virtual void setUserData(std::uint32_t userData) = 0;
};

} // namespace qm::phys
