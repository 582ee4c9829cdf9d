#include "script/ScriptCallChain.h"

#include <lua.hpp>

namespace qm {
namespace {

// The frame's C function; null for a script frame and a lost tail call.
lua_CFunction frameFunction(lua_State* L, lua_Debug& frame)
{
    lua_getinfo(L, "f", &frame);
    const lua_CFunction function = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    return function;
}

} // namespace

void ScriptCallChain::capture(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "call");
    call_ = lua_tocfunction(L, -1);
    lua_getglobal(L, "pcall");
    pcall_ = lua_tocfunction(L, -1);
    lua_getglobal(L, "xpcall");
    xpcall_ = lua_tocfunction(L, -1);
    lua_getglobal(L, "coroutine");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "resume");
        resume_ = lua_tocfunction(L, -1);
        // coroutine.wrap answers a closure of one C function, whatever script it wraps.
        lua_getfield(L, -2, "wrap");
        if (luaL_loadstring(L, "") == 0 && lua_pcall(L, 1, 1, 0) == 0)
            wrapped_ = lua_tocfunction(L, -1);
    }
    lua_settop(L, top);
}

bool ScriptCallChain::asksFromOwnChain(lua_State* L, int records) const
{
    lua_Debug frame;
    if (!lua_checkstack(L, 1) || !lua_getstack(L, 0, &frame))
        return false;
    const lua_CFunction asking = frameFunction(L, frame);
    if (!asking || asking == resume_ || asking == wrapped_)
        return false;
    int seen = 0;
    for (int level = 1; lua_getstack(L, level, &frame); ++level) {
        const lua_CFunction function = frameFunction(L, frame);
        if (!function)
            continue;
        if (function == call_)
            ++seen;
        else if (function != pcall_ && function != xpcall_)
            return false;
    }
    // A `call` frame without its record running is still converting its arguments, or done.
    return seen == records;
}

} // namespace qm
