#pragma once

struct lua_State;

namespace qm {

// The C functions an entry call's own script may pass through on the Lua stack: `call`,
// whose record is the same call going on, and the base library's protected calls, which run
// nothing of the engine. Any other C function between the script asking and the entry is an
// engine binding or walk that is still running (a finalizer the collector runs while a binding
// pushes a value sits on top of it). Main thread only.
class ScriptCallChain {
public:
    // Takes the functions from the state's globals, once the libraries and the host functions
    // are registered and before any script runs.
    void capture(lua_State* L);
    // Whether the C function on top of the stack (the binding asking) was called by script code
    // running straight in the bottom call's own chain: below it only script frames, protected
    // calls and `records` frames of `call`, one for each record running.
    bool asksFromOwnChain(lua_State* L, int records) const;

private:
    using CFunction = int (*)(lua_State*);

    CFunction call_ = nullptr;
    CFunction pcall_ = nullptr;
    CFunction xpcall_ = nullptr;
    // A coroutine's script frames lie on its own stack, which this one does not show.
    CFunction resume_ = nullptr;
    CFunction wrapped_ = nullptr;
};

} // namespace qm
