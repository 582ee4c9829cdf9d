#pragma once

#include "pathfind/TrailHost.h"

namespace qm {

class EngineCore;
class Scene;

// One scene's trail as the engine answers it: the current scene's main character, the
// scene's walk grid and dialog, and the current scene's physics.
class EngineTrailHost final : public TrailHost {
public:
    EngineTrailHost(EngineCore& engine, Scene& scene) : engine_(engine), scene_(scene) {}

    bool mainCharacterPosition(Vector3& out) override;
    bool mainDialogPlaying() override;
    bool isOnPathGrid(Vector3& position) override;
    bool meetsMainCharacter(const IntersectionOBBox& box) override;
    bool intersectScene(const IntersectionOBBox& box) override;

private:
    EngineCore& engine_;
    Scene& scene_;
};

} // namespace qm
