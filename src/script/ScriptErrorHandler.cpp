#include "script/ScriptErrorHandler.h"

#include "core/log/Log.h"

#include <lua.hpp>

#include <cstring>

namespace qm {
namespace {

constexpr size_t kMessageSize = 2048;

bool describeLevel(lua_State* state, int level, lua_Debug& info)
{
    return lua_getstack(state, level, &info) != 0 && lua_getinfo(state, "Sln", &info) != 0;
}

} // namespace

int scriptErrorHandler(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    lua_Debug info{};
    if (!message || !describeLevel(state, 1, info) || std::strcmp(info.what, "tail") == 0)
        return 1;
    if (std::strcmp(info.what, "Lua") != 0 && !describeLevel(state, 2, info))
        return 1;
    char text[kMessageSize];
    formatString(text, sizeof(text), "%s:%i %s> %s", info.short_src, info.currentline,
                 info.name ? info.name : "", message);
    lua_pushstring(state, text);
    return 1;
}

int onLuaPCallFailed(lua_State*)
{
    Log::scriptError("Lua PCall failed");
    return 1;
}

} // namespace qm
