#pragma once

#include "core/math/Pose.h"

#include <cstdint>

namespace qm {

// What controller targets ask of the current scene; the engine implements it and registers
// it at start-up. Game-loop thread only.
class TargetWorld {
public:
    virtual ~TargetWorld() = default;

    virtual bool hasScene() const = 0;
    // The nearest point or model waypoint whose name begins with the prefix.
    virtual bool findNearestWaypoint(const char* prefix, const Vector3& position, Pose& out) = 0;
    // The waypoint of that name in the current scene.
    virtual bool findWaypoint(const char* name, Pose& out) = 0;
    // The object id of the model of that name in the current scene, after the messages; 0 none.
    virtual uint32_t findModel(const char* name) = 0;
    // The world pose of a model object; false when the id names no model.
    virtual bool modelPose(uint32_t id, Pose& out) = 0;
    // The walk grid of the model's scene is loaded (or loads now).
    virtual bool gridReady(uint32_t id) = 0;
    // Over a walkable cell of the model's scene's grid; moves the position onto it.
    virtual bool isOnPathGrid(uint32_t id, Vector3& position) = 0;
};

void setTargetWorld(TargetWorld* world);
TargetWorld* targetWorld();

} // namespace qm
