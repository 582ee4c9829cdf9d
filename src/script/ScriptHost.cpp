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

#include <cstring>
#include <string>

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

bool scriptRunning(lua_State* L)
{
    lua_Debug active;
    return L && lua_getstack(L, 0, &active) != 0;
}

// callNow's label buffer holds 128 bytes, of which it fills at most 126.
constexpr size_t kCallNowLabelLimit = 126;

// A copy of a text a caller hands in, on the stack when it is short. A call into Lua may
// replace the string the caller's pointer points into (a handler renaming its own slot).
class TextCopy {
public:
    explicit TextCopy(const char* text)
    {
        const size_t length = std::strlen(text);
        if (length < sizeof(local_)) {
            std::memcpy(local_, text, length + 1);
        } else {
            long_.assign(text, length);
            text_ = long_.c_str();
        }
    }
    TextCopy(const TextCopy&) = delete;
    TextCopy& operator=(const TextCopy&) = delete;

    const char* c_str() const { return text_; }

private:
    char local_[96];
    std::string long_;
    const char* text_ = local_;
};

} // namespace

// One call from the engine into Lua, for its duration. Main thread only.
class ScriptHost::CallFrame {
public:
    CallFrame(ScriptHost& host, ScriptCallKind kind) : host_(host), kind_(kind)
    {
        // An entry made while script code runs outside every call (a finalizer) is none.
        if (host_.callDepth_++ == 0)
            host_.entryAtBottom_ = kind == ScriptCallKind::kEntry && !scriptRunning(host_.state());
        if (kind_ == ScriptCallKind::kCallRecord)
            ++host_.callRecords_;
    }
    ~CallFrame()
    {
        if (kind_ == ScriptCallKind::kCallRecord)
            --host_.callRecords_;
        if (--host_.callDepth_ == 0)
            host_.entryAtBottom_ = false;
    }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;

private:
    ScriptHost& host_;
    ScriptCallKind kind_;
    ScriptCallScope deferring_; // what the call releases waits for the frame's safe point
};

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
    chain_.capture(L);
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
    runStartUp("system_script_precompilation");
    if (!runStartUp("system_reset"))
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

namespace {

// The global named by the string on top: run protected, since the globals' metatable may run
// script code (and raise errors) for a name that is not there.
int lookUpGlobal(lua_State* L)
{
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

} // namespace

bool ScriptHost::pushFunction(const char* name)
{
    if (!name)
        return Log::error("Can't call NULL Lua function");
    lua_State* L = queue_.state();
    if (L) {
        lua_pushstring(L, name);
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_isnil(L, -1) && lua_getmetatable(L, LUA_GLOBALSINDEX)) {
            // Only a name that is not there runs the metatable: that lookup is a script call
            // of its own, and what it runs may not change the session.
            lua_pop(L, 2);
            const CallFrame frame(*this, ScriptCallKind::kInner);
            lua_pushcfunction(L, &lookUpGlobal);
            lua_pushstring(L, name);
            if (lua_pcall(L, 1, 1, 0) != 0) {
                lua_pop(L, 1);
                lua_pushnil(L);
            }
        }
        if (lua_isfunction(L, -1) && !lua_iscfunction(L, -1))
            return true;
        lua_pop(L, 1);
    }
    return Log::error("Can't call undefined script function [%s]", name);
}

bool ScriptHost::admitsSessionChange() const
{
    lua_State* L = queue_.state();
    // Engine code may; script code outside every counted call (a finalizer the collector
    // runs while the engine pushes a value) may not.
    if (callDepth_ == 0)
        return !scriptRunning(L);
    // Every call above the entry is a `call` record, and no engine function lies between them.
    return entryAtBottom_ && callDepth_ == 1 + callRecords_ && chain_.asksFromOwnChain(L, callRecords_);
}

// How each direct call runs its function and reports a failure.
struct ScriptHost::CallStyle {
    // The function's name, then with namesOwner the owner's class and name, then the message.
    const char* errorFormat;
    // The function's name, then with namesOwner the owner's class and name.
    const char* exceptionFormat;
    bool withHandler; // the binding library's call with the installed error handler
    int results;
    bool failedAnswer; // the answer after an error in the function
    bool namesOwner;
};

const ScriptHost::CallStyle ScriptHost::kRunStyle{"Lua [run %s()] Exception: %s", "Lua [run %s()] Exception", true, 0,
                                                  true, false};
const ScriptHost::CallStyle ScriptHost::kTestStyle{"Lua [test %s()]Exception: %s", "Exception: Lua [test %s()]", false, 1,
                                                   false, false};
const ScriptHost::CallStyle ScriptHost::kEventStyle{"Lua [event %s()] Exception: %s", "Lua [event %s()] Exception", false,
                                                    1, false, false};
const ScriptHost::CallStyle ScriptHost::kObjectEventStyle{"Exception %s(%s* [%s]): %s",
                                                          "Exception %s(%s* [%s]): Unknown", true, 1, false, true};

// False only when the function is undefined: an error inside it is logged and the
// answer stays true, so callers can tell a missing function from a failing one.
bool ScriptHost::run(const char* name)
{
    return callFunction(name, kRunStyle, nullptr);
}

bool ScriptHost::runStartUp(const char* name)
{
    return callFunction(name, kRunStyle, nullptr, ScriptCallKind::kEntry);
}

bool ScriptHost::testFunction(const char* name)
{
    return callFunction(name, kTestStyle, nullptr);
}

bool ScriptHost::callEvent(const char* name, const ScriptObjectRef& object)
{
    return callFunction(name, kEventStyle, &object);
}

bool ScriptHost::fireObjectEvent(const char* name, const ScriptObjectRef& owner)
{
    return callFunction(name, kObjectEventStyle, &owner);
}

// Answers true while scripts are disabled; otherwise the call's success, or with a
// result asked for, its Lua truth.
bool ScriptHost::callFunction(const char* name, const CallStyle& style, const ScriptObjectRef* object,
                              ScriptCallKind kind)
{
    if (scriptsDisabled())
        return true;
    lua_State* L = queue_.state();
    if (!L || !name)
        return pushFunction(name); // reports the missing state or name
    // The reports name what the call was made with, whatever the function does to the texts.
    const TextCopy called(name);
    const TextCopy className(object ? object->className : "");
    const TextCopy ownerName(object ? object->name : "");
    StackGuard guard(L);
    if (!pushFunction(called.c_str()))
        return false;
    try {
        if (object && *object)
            object->push(L, object->object);
        else if (object)
            lua_pushnil(L);
        const int arguments = object ? 1 : 0;
        if (protectedCall(arguments, style.results, style.withHandler, kind) != 0) {
            const char* message = lua_tostring(L, -1);
            reportFailure(style, called.c_str(), className.c_str(), ownerName.c_str(),
                          message ? message : style.namesOwner ? "Unknown" : "");
            return style.failedAnswer;
        }
        return style.results == 0 || lua_toboolean(L, -1) != 0;
    } catch (...) {
        reportBindingException();
        reportFailure(style, called.c_str(), className.c_str(), ownerName.c_str(), nullptr);
        return style.failedAnswer;
    }
}

// A null message reports an exception.
void ScriptHost::reportFailure(const CallStyle& style, const char* name, const char* className, const char* ownerName,
                               const char* message)
{
    if (style.namesOwner && message)
        Log::scriptError(style.errorFormat, name, className, ownerName, message);
    else if (style.namesOwner)
        Log::scriptError(style.exceptionFormat, name, className, ownerName);
    else if (message)
        Log::scriptError(style.errorFormat, name, message);
    else
        Log::scriptError(style.exceptionFormat, name);
}

int ScriptHost::protectedCall(int arguments, int results, bool withHandler, ScriptCallKind kind)
{
    lua_State* L = queue_.state();
    int handler = 0;
    if (withHandler && pushErrorHandler(L)) {
        handler = lua_gettop(L) - arguments - 1;
        lua_insert(L, handler);
    }
    const CallFrame frame(*this, kind);
    const int result = lua_pcall(L, arguments, results, handler);
    if (handler != 0)
        lua_remove(L, handler);
    return result;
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

void ScriptHost::dispatch()
{
    if (queueHolds_ == 0)
        queue_.dispatch(false);
}

void ScriptHost::dispatchAtSafePoint()
{
    if (queueHolds_ == 0)
        queue_.dispatch(true);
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
