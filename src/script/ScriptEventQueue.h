#pragma once

#include "script/ScriptCallBuffer.h"
#include "script/ScriptCallKind.h"
#include "script/ScriptSource.h"
#include "script/ScriptStringArgs.h"

#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace qm {

class ScriptDataSource;
class ScriptHost;

// The Lua state, the loaded sources and the queue of deferred calls.
class ScriptEventQueue {
public:
    static constexpr int32_t kDispatchLimit = 50;

    // Shown by ScriptHost::traceCall; nothing fills it.
    struct CallPosition {
        std::string source;
        std::string function;
        std::string text;
        bool flags[2] = {};
        int32_t line = 0;
    };

    explicit ScriptEventQueue(ScriptHost& host);
    ~ScriptEventQueue();
    ScriptEventQueue(const ScriptEventQueue&) = delete;
    ScriptEventQueue& operator=(const ScriptEventQueue&) = delete;

    bool openState();
    lua_State* state() const { return state_; }

    // Every ".lua" file of the database, sorted by name, each name once.
    void collectSources(ScriptDataSource& data);
    bool sourcesBound() const { return boundState_ != nullptr; }
    // Binds the list to the state and loads every source; false at the first failure.
    bool loadSources(ScriptDataSource& data);
    bool loadSource(ScriptDataSource& data, ScriptSource& source);
    const std::vector<std::unique_ptr<ScriptSource>>& sources() const { return sources_; }

    // Queues a deep copy of the record under its own label, or under the given one.
    void push(const ScriptStringArgs& record) { push(record.label(), record); }
    void push(std::string_view label, const ScriptStringArgs& record);
    // At the safe point each call is an entry call of the host (ScriptHost::protectedCall).
    void dispatch(bool atSafePoint);
    // Runs the record's function with its string arguments; error gets the message of a failed call.
    // The script function `call` runs its record as ScriptCallKind::kCallRecord.
    bool runCall(const char* label, const ScriptStringArgs& record, std::string* error = nullptr,
                 ScriptCallKind kind = ScriptCallKind::kInner);

    size_t pending() const { return calls_.pending(); }
    const CallPosition& callPosition() const { return callPosition_; }

    // Frees the sources and the queued calls, then the state.
    void release();

private:
    enum class Outcome { kDone, kUndefined, kTooMany, kFailed, kException };
    // Runs a call given as texts (slot 0 the function's name, every text NUL-terminated);
    // an undefined function is logged here, the other failures by report.
    Outcome invoke(const std::string_view* strings, size_t count, std::string& message, ScriptCallKind kind);
    static void report(Outcome outcome, const char* label, const std::string& description, const std::string& message);

    ScriptHost& host_;
    lua_State* state_ = nullptr;
    std::vector<std::unique_ptr<ScriptSource>> sources_;
    lua_State* boundState_ = nullptr;
    ScriptCallBuffer calls_;
    CallPosition callPosition_;
};

} // namespace qm
