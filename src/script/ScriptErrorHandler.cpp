/*
 * Gives failed script calls a readable report. scriptErrorHandler adds the script position to the
 * error message on the Lua stack, while the other functions log failures met by the binding
 * library, through its handler chain or from a caught C++ exception.
 */
#include "script/ScriptErrorHandler.h"

#include "core/log/Log.h"

#include <luabind/error.hpp>
#include <luabind/exception_handler.hpp>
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
    // Level 1 may be a C function such as error, which has no script line; its caller at level 2
    // is described instead.
    if (std::strcmp(info.what, "Lua") != 0 && !describeLevel(state, 2, info))
        return 1;
    char text[kMessageSize];
    // Gives, for example, "door.lua:12 open> bad key"; a function without a known name leaves that
    // place blank.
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

namespace qm {
namespace {

// A failed call through the binding library left its message on the stack.
void onLuaRuntimeError(lua_State*, const luabind::error&)
{
    Log::scriptError("Lua runtime error");
}

void onLuaCastFailed(lua_State* state, const luabind::cast_failed& failure)
{
    Log::scriptError("Lua Cast failed");
    lua_pushfstring(state, "Lua Cast failed: %s", failure.info().name().c_str());
}

} // namespace

// The binding library keeps one handler chain for the process.
void installBindingErrorReports()
{
    // The static's initializer runs once, so later calls do not add the handlers to the chain
    // again.
    static const bool installed = [] {
        luabind::register_exception_handler<luabind::error>(&onLuaRuntimeError);
        luabind::register_exception_handler<luabind::cast_failed>(&onLuaCastFailed);
        return true;
    }();
    (void)installed;
}

void reportBindingException()
{
    try {
        // Rethrows the exception being handled to sort it by type, so this must be called from
        // inside a catch block; with no exception in flight the program terminates.
        throw;
    } catch (const luabind::cast_failed&) {
        Log::scriptError("Lua Cast failed");
    } catch (const luabind::error&) {
        Log::scriptError("Lua runtime error");
    } catch (...) {
    }
}

} // namespace qm
