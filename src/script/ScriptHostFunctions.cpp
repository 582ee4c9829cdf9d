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

// Replaces every argument by its tostring before any C++ object exists, so an
// error raised by a __tostring leaves nothing behind. Answers how many arguments
// gave strings; a non-string result logs the message and ends the conversion.
int convertArguments(lua_State* L, const char* caller)
{
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_tostring(L, -1)) {
            lua_pop(L, 1);
            Log::scriptError(" `tostring' must return a string to `%s'", caller);
            return -i;
        }
        lua_replace(L, i);
    }
    return count;
}

void writeJoined(lua_State* L, int converted, const char* prefix, bool print)
{
    if (converted < 0 || !(hostOf(L).debugFlags() & ScriptHost::kDebugScriptMessages))
        return;
    std::string text = prefix;
    for (int i = 1; i <= converted; ++i) {
        size_t length = 0;
        const char* part = lua_tolstring(L, i, &length);
        text.append(part, length);
    }
    if (print)
        Log::scriptPrint("%s", text.c_str());
    else
        Log::scriptInfo("%s", text.c_str());
}

int scriptMsg(lua_State* L)
{
    writeJoined(L, convertArguments(L, "msg"), "msg(): ", false);
    return 0;
}

int scriptLog(lua_State* L)
{
    writeJoined(L, convertArguments(L, "log"), "log():", true);
    return 0;
}

// The strings converted before a failed conversion still make the record.
void collectEventArguments(lua_State* L, int converted, ScriptStringArgs& record)
{
    const int count = converted < 0 ? -converted - 1 : converted;
    for (int i = 1; i <= count; ++i) {
        size_t length = 0;
        const char* part = lua_tolstring(L, i, &length);
        record.add(std::string_view(part, length));
    }
}

void sendEvent(lua_State* L, int converted)
{
    ScriptStringArgs record;
    collectEventArguments(L, converted, record);
    hostOf(L).queue().push("script event", record);
}

int scriptSendEvent(lua_State* L)
{
    sendEvent(L, convertArguments(L, "getEventArgs"));
    return 0;
}

// Answers whether the call failed; its message is then left on the stack. The record is the
// calling script going on: what may change the session there may in the record too.
bool callNow(lua_State* L, int converted)
{
    ScriptStringArgs record;
    collectEventArguments(L, converted, record);
    std::string error;
    if (hostOf(L).queue().runCall("script call", record, &error, ScriptCallKind::kCallRecord))
        return false;
    lua_pushlstring(L, error.data(), error.size());
    return true;
}

int scriptCall(lua_State* L)
{
    return callNow(L, convertArguments(L, "getEventArgs")) ? 1 : 0;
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
