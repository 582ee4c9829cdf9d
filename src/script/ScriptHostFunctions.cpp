#include "script/ScriptHostFunctions.h"

#include "core/log/Log.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

#include <string>

namespace qm {
namespace {

ScriptHost& hostOf(lua_State* L)
{
    return *static_cast<ScriptHost*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Hands tostring of every argument to add; false (after the message) when one gives no string.
template <class Add>
bool collectTexts(lua_State* L, const char* caller, Add add)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* part = lua_tostring(L, -1);
        if (!part) {
            lua_pop(L, 1);
            return Log::scriptError(" `tostring' must return a string to `%s'", caller);
        }
        add(part);
        lua_pop(L, 1);
    }
    return true;
}

bool joinArguments(lua_State* L, const char* caller, std::string& text)
{
    return collectTexts(L, caller, [&](const char* part) { text += part; });
}

int scriptMsg(lua_State* L)
{
    std::string text = "msg(): ";
    if (joinArguments(L, "msg", text) && (hostOf(L).debugFlags() & ScriptHost::kDebugScriptMessages))
        Log::scriptInfo("%s", text.c_str());
    return 0;
}

int scriptLog(lua_State* L)
{
    std::string text = "log():";
    if (joinArguments(L, "log", text) && (hostOf(L).debugFlags() & ScriptHost::kDebugScriptMessages))
        Log::scriptPrint("%s", text.c_str());
    return 0;
}

ScriptStringArgs eventArguments(lua_State* L)
{
    ScriptStringArgs record;
    collectTexts(L, "getEventArgs", [&](const char* part) { record.add(part); });
    return record;
}

int scriptSendEvent(lua_State* L)
{
    ScriptStringArgs record = eventArguments(L);
    record.setLabel("script event");
    hostOf(L).queue().push(std::move(record));
    return 0;
}

int scriptCall(lua_State* L)
{
    ScriptStringArgs record = eventArguments(L);
    record.setLabel("script call");
    std::string error;
    if (hostOf(L).queue().runCall(record.label().c_str(), record, &error))
        return 0;
    lua_pushstring(L, error.c_str());
    return 1;
}

void setGlobal(lua_State* L, ScriptHost& host, const char* name, lua_CFunction function)
{
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, function, 1);
    lua_setglobal(L, name);
}

} // namespace

void registerHostFunctions(lua_State* state, ScriptHost& host)
{
    setGlobal(state, host, "msg", &scriptMsg);
    setGlobal(state, host, "log", &scriptLog);
    setGlobal(state, host, "sendEvent", &scriptSendEvent);
    setGlobal(state, host, "call", &scriptCall);
}

} // namespace qm
