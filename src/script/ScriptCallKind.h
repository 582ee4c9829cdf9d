#pragma once

namespace qm {

// How a call from the engine into Lua stands to a game load, restore or game over that the
// script code inside it asks for (ScriptHost::admitsSessionChange).
enum class ScriptCallKind {
    // Any call the engine makes from its own code: what runs inside may not change the session.
    kInner,
    // A start-up function or a queued call at the frame's safe point, with nothing below it.
    kEntry,
    // The record the script function `call` runs: the calling script going on, as it stands.
    kCallRecord,
};

} // namespace qm
