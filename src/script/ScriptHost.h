#pragma once

#include "script/ScriptApiObjects.h"
#include "script/ScriptCallChain.h"
#include "script/ScriptCallKind.h"
#include "script/ScriptEventQueue.h"
#include "script/ScriptObjectRef.h"
#include "script/ScriptRegistrations.h"
#include "script/ScriptStringArgs.h"

#include <cstdint>
#include <string_view>

struct lua_State;

namespace qm {

class AppPaths;
class DataStream;
class ScriptDataSource;
struct ScriptVariableDatabases;
class TimerCoreAPI;

// The Lua host: the state, the sources, direct calls and the queue of
// deferred calls. Main thread only.
class ScriptHost {
public:
    // Debug switches the host reads (the engine's debug flags).
    static constexpr uint32_t kDebugScriptCallLog = 0x2;
    static constexpr uint32_t kDebugScriptMessages = 0x8;
    // The game session's in-event bit, set while a queued call runs.
    static constexpr uint32_t kSessionInEvent = 0x2;

    ScriptHost();
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // The script classes of the variables and timers, given the objects they reach;
    // "dump" of a variable needs the path table.
    void attachVariables(ScriptVariableDatabases& databases, AppPaths* paths);
    void attachTimers(TimerCoreAPI& timers);
    bool initialize(ScriptDataSource& data);
    // Frees the sources and the queued calls (engine release).
    void release() { queue_.release(); }

    bool functionExists(const char* name);
    // Pushes the script function when it exists (as functionExists answers); the stack is unchanged otherwise.
    bool pushFunction(const char* name);
    bool run(const char* name);
    // A start-up function (system_reset, game_start): as run, and a game load, restore or game
    // over it asks for may run.
    bool runStartUp(const char* name);
    bool testFunction(const char* name);
    bool callEvent(const char* name, const ScriptObjectRef& object);
    // An object's event handler, given the object: the Lua truth of its result, false after an
    // error, which is reported with the object's class and name.
    bool fireObjectEvent(const char* name, const ScriptObjectRef& owner);
    bool callNow(std::string_view label, const ScriptStringArgs& record);
    void traceCall() const;

    bool postEvent(std::string_view label, const ScriptStringArgs& record);
    bool postCall(const char* name);
    // Runs the queued calls from engine code that goes on after them (a load, the sound
    // system's global sounds): a game load, restore or game over they ask for is refused.
    void dispatch();
    // Runs the queued calls at the frame's safe point, where nothing walks engine objects:
    // each of them may load, restore or end the game.
    void dispatchAtSafePoint();
    // While the queue is held (a game over runs as one step) no dispatch runs a call: the
    // calls wait for the first dispatch after the hold.
    void holdQueue() { ++queueHolds_; }
    void releaseQueue() { --queueHolds_; }

    // Every call from the engine into Lua goes through here. Calls the function below the
    // `arguments` values on top of the stack as lua_pcall does, with the binding library's
    // error handler when `withHandler`. While it runs the host counts it, and what it releases
    // waits for the frame's safe point. `kind` tells whether the script inside may change the
    // session (ScriptCallKind).
    int protectedCall(int arguments, int results, bool withHandler, ScriptCallKind kind = ScriptCallKind::kInner);
    // Whether a game load, restore or game over may run now: from engine code with no script
    // running, or from the script of an entry call (started with no script running) and of the
    // `call` records run from it, each the same call going on, with no engine function between
    // the script asking and the entry (ScriptCallChain). Looking up a function's name counts as
    // an inner call (the globals' metatable may run script code).
    bool admitsSessionChange() const;

    int32_t writeState(DataStream& stream) const { return apiObjects_.write(stream); }
    int32_t readState(DataStream& stream) { return apiObjects_.read(stream); }

    bool scriptsDisabled() const { return scriptsDisabled_ != 0; }
    void setScriptsDisabled(bool disabled) { scriptsDisabled_ = disabled ? 1 : 0; }
    // The game session's flags word; the host sets kSessionInEvent in it.
    void setSessionFlags(uint32_t* flags) { sessionFlags_ = flags; }
    uint32_t* sessionFlags() const { return sessionFlags_; }
    void setDebugFlags(uint32_t flags) { debugFlags_ = flags; }
    uint32_t debugFlags() const { return debugFlags_; }

    lua_State* state() const { return queue_.state(); }
    ScriptEventQueue& queue() { return queue_; }
    ScriptApiObjects& apiObjects() { return apiObjects_; }
    ScriptRegistrations& registrations() { return registrations_; }

private:
    struct CallStyle;
    class CallFrame;
    static const CallStyle kRunStyle;
    static const CallStyle kTestStyle;
    static const CallStyle kEventStyle;
    static const CallStyle kObjectEventStyle;

    bool callFunction(const char* name, const CallStyle& style, const ScriptObjectRef* object,
                      ScriptCallKind kind = ScriptCallKind::kInner);
    static void reportFailure(const CallStyle& style, const char* name, const char* className, const char* ownerName,
                              const char* message);
    // Pushes the binding library's installed error handler; false (nothing pushed) when none is.
    bool pushErrorHandler(lua_State* L);

    // The registry slot of the error handler's closure, made once rather than for every call.
    int errorHandlerRef_ = -2;
    uint8_t scriptsDisabled_ = 0;
    // The calls into Lua on the stack; whether the outermost one is an entry call; how many
    // of them are `call` records.
    int32_t callDepth_ = 0;
    bool entryAtBottom_ = false;
    int32_t callRecords_ = 0;
    ScriptCallChain chain_;
    int32_t queueHolds_ = 0;
    uint32_t* sessionFlags_ = nullptr;
    uint32_t debugFlags_ = kDebugScriptCallLog | kDebugScriptMessages;
    ScriptRegistrations registrations_;
    ScriptApiObjects apiObjects_;
    ScriptEventQueue queue_;
};

} // namespace qm
