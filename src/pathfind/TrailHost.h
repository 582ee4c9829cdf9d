#pragma once

#include "core/math/Vector3.h"

namespace qm {

class IntersectionOBBox;

// What the trail asks of its scene and the engine; the engine implements it per scene.
class TrailHost {
public:
    virtual ~TrailHost() = default;

    // The current scene's main character's position; false without one or while it is hidden.
    virtual bool mainCharacterPosition(Vector3& out) = 0;
    // The scene's main dialog is playing: the trail rests.
    virtual bool mainDialogPlaying() = 0;
    // Over a walkable cell of the scene's grid with walkable cells all around; the position
    // moves onto the cell.
    virtual bool isOnPathGrid(Vector3& position) = 0;
    // The box meets the main character's volume.
    virtual bool meetsMainCharacter(const IntersectionOBBox& box) = 0;
    // The box meets anything of the current scene's physics (EngineCore::intersectScene).
    virtual bool intersectScene(const IntersectionOBBox& box) = 0;
};

} // namespace qm
