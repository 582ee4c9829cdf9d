#pragma once

struct lua_State;

namespace qm {

// An engine object handed to a script function: its class and name for
// messages, and how to push it as a handle of its registered script class
// (makeScriptObjectRef in ScriptObjectPush.h).
struct ScriptObjectRef {
    const char* className = "";
    const char* name = "";
    void* object = nullptr;
    void (*push)(lua_State*, void*) = nullptr;

    explicit operator bool() const { return object != nullptr && push != nullptr; }
};

} // namespace qm
