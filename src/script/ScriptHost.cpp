#include "script/ScriptHost.h"

#include "core/log/Log.h"
#include "script/ScriptDataSource.h"
#include "script/ScriptErrorHandler.h"
#include "script/ScriptReleaseQueue.h"
#include "script/ScriptHostFunctions.h"
#include "script/ScriptVariableDatabases.h"
#include "script/TimerCoreAPI.h"
#include "script/bindings/TimerBinding.h"
#include "script/bindings/VariableBinding.h"

#include <luabind/error.hpp>
#include <lua.hpp>

namespace qm {
namespace {

// Restores the Lua stack to its height at construction.
class StackGuard {
public:
    explicit StackGuard(lua_State* state) : state_(state), top_(lua_gettop(state)) {}
    StackGuard(lua_State* state, int top) : state_(state), top_(top) {}
    ~StackGuard() { lua_settop(state_, top_); }

private:
    lua_State* state_;
    int top_;
};

// callNow's label buffer holds 128 bytes, of which it fills at most 126.
constexpr size_t kCallNowLabelLimit = 126;

const char* errorText(lua_State* state)
{
    const char* text = lua_tostring(state, -1);
    return text ? text : "";
}

} // namespace

ScriptHost::ScriptHost() : queue_(*this) {}

ScriptHost::~ScriptHost() = default;

void ScriptHost::attachVariables(ScriptVariableDatabases& databases, AppPaths* paths)
{
    ScriptVariableDatabases* trees = &databases;
    registrations_.set(ScriptRegistrations::kVariable, [paths](lua_State* L) { registerVariableClass(L, paths); });
    registrations_.set(ScriptRegistrations::kGlobalsRoot,
                       [trees](lua_State* L) { registerVariableRoot(L, "globals", trees->globals.root()); });
    registrations_.set(ScriptRegistrations::kLocalesRoot,
                       [trees](lua_State* L) { registerVariableRoot(L, "locales", trees->locales.root()); });
}

void ScriptHost::attachTimers(TimerCoreAPI& timers)
{
    registrations_.set(ScriptRegistrations::kTimers, [&timers](lua_State* L) { registerTimerClasses(L, timers); });
}

bool ScriptHost::initialize(ScriptDataSource& data)
{
    if (!queue_.openState())
        return Log::error("Cannot open LUA context. Script engine can't initialized.");
    lua_State* L = queue_.state();
    luaL_openlibs(L);
    registerHostFunctions(L, *this);
    luabind::set_pcall_callback(&onLuaPCallFailed);
    installBindingErrorReports();
    registrations_.registerAll(L);
    queue_.collectSources(data);
    if (queue_.sourcesBound()) {
        Log::error("Lua sources already connected. Use refresh to re-load Lua source run-time");
        return Log::error("Cannot find script sources");
    }
    if (!queue_.loadSources(data))
        return false;
    luabind::set_pcall_callback(&scriptErrorHandler);
    if (debugFlags_ & kDebugScriptCallLog)
        Log::scriptInfo("Script initialized. Run 'system_reset'");
    run("system_script_precompilation");
    if (!run("system_reset"))
        return Log::error("Can't execute script system reset: system_reset() is invalid");
    return true;
}

bool ScriptHost::functionExists(const char* name)
{
    if (!pushFunction(name))
        return false;
    lua_pop(queue_.state(), 1);
    return true;
}

bool ScriptHost::pushFunction(const char* name)
{
    if (!name)
        return Log::error("Can't call NULL Lua function");
    lua_State* L = queue_.state();
    if (L) {
        lua_getglobal(L, name);
        if (lua_isfunction(L, -1) && !lua_iscfunction(L, -1))
            return true;
        lua_pop(L, 1);
    }
    return Log::error("Can't call undefined script function [%s]", name);
}

// How each direct call runs its function and reports a failure.
struct ScriptHost::CallStyle {
    const char* errorFormat;
    const char* exceptionFormat;
    bool withHandler; // the binding library's call with the installed error handler
    int results;
    bool failedAnswer; // the answer after an error in the function
};

const ScriptHost::CallStyle ScriptHost::kRunStyle{"Lua [run %s()] Exception: %s", "Lua [run %s()] Exception", true, 0,
                                                  true};
const ScriptHost::CallStyle ScriptHost::kTestStyle{"Lua [test %s()]Exception: %s", "Exception: Lua [test %s()]", false, 1,
                                                   false};
const ScriptHost::CallStyle ScriptHost::kEventStyle{"Lua [event %s()] Exception: %s", "Lua [event %s()] Exception", false,
                                                    1, false};

// False only when the function is undefined: an error inside it is logged and the
// answer stays true, so callers can tell a missing function from a failing one.
bool ScriptHost::run(const char* name)
{
    return callFunction(name, kRunStyle, nullptr);
}

bool ScriptHost::testFunction(const char* name)
{
    return callFunction(name, kTestStyle, nullptr);
}

bool ScriptHost::callEvent(const char* name, const ScriptObjectRef& object)
{
    return callFunction(name, kEventStyle, &object);
}

// Answers true while scripts are disabled; otherwise the call's success, or with a
// result asked for, its Lua truth.
bool ScriptHost::callFunction(const char* name, const CallStyle& style, const ScriptObjectRef* object)
{
    if (scriptsDisabled())
        return true;
    lua_State* L = queue_.state();
    if (!L || !name)
        return pushFunction(name); // reports the missing state or name
    // The handler goes below the function, which stays on the stack for the call: one
    // global lookup per call, and the guard takes both off.
    StackGuard guard(L);
    const int handler = style.withHandler && pushErrorHandler(L) ? lua_gettop(L) : 0;
    if (!pushFunction(name))
        return false;
    const ScriptCallScope running;
    try {
        if (object && *object)
            object->push(L, object->object);
        else if (object)
            lua_pushnil(L);
        const int arguments = object ? 1 : 0;
        if (lua_pcall(L, arguments, style.results, handler) != 0) {
            Log::scriptError(style.errorFormat, name, errorText(L));
            return style.failedAnswer;
        }
        return style.results == 0 || lua_toboolean(L, -1) != 0;
    } catch (...) {
        reportBindingException();
        Log::scriptError(style.exceptionFormat, name);
        return style.failedAnswer;
    }
}

bool ScriptHost::pushErrorHandler(lua_State* L)
{
    const lua_CFunction handler = luabind::get_pcall_callback();
    if (!handler)
        return false;
    // The slot is checked each time: the handler may change, and the state may be a new one.
    if (errorHandlerRef_ != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, errorHandlerRef_);
        if (lua_tocfunction(L, -1) == handler)
            return true;
        lua_pop(L, 1);
    }
    lua_pushcfunction(L, handler);
    lua_pushvalue(L, -1);
    errorHandlerRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    return true;
}

bool ScriptHost::callNow(std::string_view label, const ScriptStringArgs& record)
{
    std::string text(label.substr(0, kCallNowLabelLimit));
    return queue_.runCall(text.c_str(), record);
}

void ScriptHost::traceCall() const
{
    const ScriptEventQueue::CallPosition& at = queue_.callPosition();
    Log::scriptInfo("------------------%s---------------------------------------------------------------------------------\n%s %s() at %i: %s",
                    "", at.source.c_str(), at.function.c_str(), at.line, at.text.c_str());
}

bool ScriptHost::postEvent(std::string_view label, const ScriptStringArgs& record)
{
    queue_.push(label, record);
    return true;
}

bool ScriptHost::postCall(const char* name)
{
    if (name && *name) {
        ScriptStringArgs record;
        record.add(name);
        queue_.push(record);
    }
    return true;
}

} // namespace qm
