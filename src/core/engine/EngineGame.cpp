// The engine object's game-facing hooks: the start script, the script events, physics.
#include "core/engine/EngineCore.h"

namespace qm {

bool EngineCore::runGameStart()
{
    return true;
}

void EngineCore::dispatchScriptEvents() {}

void EngineCore::stepScenePhysics(const FrameTimeStep&) {}

int32_t EngineCore::writeState(DataStream&)
{
    return 0;
}

int32_t EngineCore::readState(DataStream&)
{
    return 0;
}

} // namespace qm
