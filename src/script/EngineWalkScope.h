#pragma once

#include "script/ScriptReleaseQueue.h"

namespace qm {

// Marks engine code that walks its objects and calls script from the walk (the frame's
// updates): what is released meanwhile, by a handler or by the walk itself, waits in
// ScriptReleaseQueue for the frame's safe point. Whether a handler may load, restore or end
// the game is the script host's answer (ScriptHost::admitsSessionChange). Main thread only.
class EngineWalkScope {
public:
    EngineWalkScope() = default;
    EngineWalkScope(const EngineWalkScope&) = delete;
    EngineWalkScope& operator=(const EngineWalkScope&) = delete;

private:
    ScriptCallScope deferring_;
};

} // namespace qm
