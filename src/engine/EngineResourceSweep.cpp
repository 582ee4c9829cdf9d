#include "engine/EngineCore.h"

#include "game/SceneActionDataManager.h"
#include "game/WaypointDataManager.h"

namespace qm {

// Beside the render core's sweep: screen actions and waypoints of scenes no longer pushed
// are released a few at a time.
void EngineCore::collectGameResources(const FrameTimeStep& step)
{
    if (sceneActions)
        sceneActions->collectGarbage(step);
    if (waypoints)
        waypoints->collectGarbage(step);
}

} // namespace qm
