#pragma once

#include <cstdint>

#include "platform/physics/Descs.h"

namespace qm::phys {

class Scene;

// A joint between two actors (or one actor and the world), owned by its scene.
class Joint {
public:
    virtual ~Joint() = default;
    virtual Scene& scene() = 0;
    virtual JointType type() const = 0;
    // The values it was made with; the actors are the joint's current ones.
    virtual const JointDesc& desc() const = 0;
    virtual std::uint32_t userData() const = 0;
    virtual void setUserData(std::uint32_t userData) = 0;
    virtual bool isBroken() const = 0;
};

} // namespace qm::phys
