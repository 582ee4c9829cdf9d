#pragma once

#include <memory>

namespace qm {

class Scene;
class SceneActionsPart;
class SceneCameraPart;
class SceneTrailPart;
class SceneTriggersPart;
class SceneWaypointsPart;

// Builds the parts of a scene that belong to the subsystems above it; the engine plugs
// the implementation in.
class ScenePartFactory {
public:
    virtual ~ScenePartFactory() = default;

    virtual std::unique_ptr<SceneCameraPart> createCamera(Scene& scene, const char* name) = 0;
    virtual std::unique_ptr<SceneTrailPart> createTrail(Scene& scene) = 0;
    virtual std::unique_ptr<SceneTriggersPart> createTriggers(Scene& scene) = 0;
    virtual std::unique_ptr<SceneWaypointsPart> createWaypoints(Scene& scene) = 0;
    virtual std::unique_ptr<SceneActionsPart> createActions(Scene& scene) = 0;
};

} // namespace qm
