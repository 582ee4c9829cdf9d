#pragma once

#include <cstdint>
#include <string>

namespace qm {

class GameObject;
class KzPose_Model;
class KzPose_Trigger;
class Scene;

// What waypoints use of the game around the scene when they place their objects: the
// session's current scene, its trigger core and the model's resource name.
class WaypointInstanceHost {
public:
    virtual ~WaypointInstanceHost() = default;

    // The game session's current scene; null without one.
    virtual Scene* currentScene() = 0;
    // A static trigger of the scene made from the waypoint; 0 when none was made.
    virtual uint32_t addStaticTrigger(Scene&, const KzPose_Trigger&) { return 0; }
    virtual bool removeTrigger(Scene&, GameObject&) { return false; }
    // The model object's resource (model data) name.
    virtual std::string modelResourceName(const GameObject& model) const = 0;
};

} // namespace qm
