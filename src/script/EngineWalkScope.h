#pragma once

#include "script/ScriptReleaseQueue.h"

namespace qm {

// Marks engine code that walks its objects and calls script synchronously from the walk:
// the frame's updates, object handlers, the loading progress. While one is open a game
// load, restore or game over is refused (it would dismantle what is walked), and objects
// released wait in ScriptReleaseQueue for the frame's safe point. Main thread only.
class EngineWalkScope {
public:
    EngineWalkScope();
    ~EngineWalkScope();
    EngineWalkScope(const EngineWalkScope&) = delete;
    EngineWalkScope& operator=(const EngineWalkScope&) = delete;

    static bool active();

private:
    ScriptCallScope deferring_;
};

} // namespace qm
