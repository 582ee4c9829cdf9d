#pragma once

#include "core/math/Pose.h"

namespace qm {

class GameObject;

// What a trigger report calls on the game's trigger object: a model entering or leaving
// the trigger's volume. The game session's trigger implements it.
class PhysicsTriggerEvents {
public:
    virtual ~PhysicsTriggerEvents() = default;
    virtual void onObjectEnter(GameObject& model, GameObject& trigger) = 0;
    virtual void onObjectLeave(GameObject& model, GameObject& trigger) = 0;
};

// A physics trigger object names the game trigger its reports go to (null: none).
class PhysicsTriggerSource {
public:
    virtual ~PhysicsTriggerSource() = default;
    virtual PhysicsTriggerEvents* triggerEvents() = 0;
    // The game object the events name as the trigger.
    virtual GameObject* triggerObject() = 0;
};

// The volume of a game trigger: a box of `size` (half extents) at `world`. The game
// session's trigger implements it beside PhysicsTriggerEvents.
class PhysicsTriggerVolume {
public:
    virtual ~PhysicsTriggerVolume() = default;
    virtual Pose triggerWorldMatrix() const = 0;
    virtual Vector3 triggerSize() const = 0;
};

} // namespace qm
