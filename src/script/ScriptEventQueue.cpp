/*
 * Loads Lua sources into one state and runs script functions whose names and arguments arrive as
 * strings. The state must be open and the sources collected before loadSources compiles and runs
 * them in list order. A deferred call goes from push into calls_, is taken out by dispatch and
 * ends in invoke; runCall reaches invoke directly from its record. Both turn an unsuccessful
 * outcome into a log line through report. The session flags word belongs to the host and is
 * changed here only around a queued call.
 */
#include "script/ScriptEventQueue.h"

#include "core/log/Log.h"
#include "script/ScriptDataSource.h"
#include "script/ScriptErrorHandler.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qm {
namespace {

// Bytes of a script error message that are kept: a 600-byte message is cut to its first 510.
constexpr size_t kErrorTextLimit = 510;

struct SourceReader {
    ScriptSource* source;
    bool done = false;
};

// Hands out the whole buffer in one piece, then the end.
const char* readScriptSource(lua_State*, void* data, size_t* size)
{
    auto* reader = static_cast<SourceReader*>(data);
    *size = 0;
    if (!reader->source) {
        Log::error("Can't load lua file: source not defined");
        return nullptr;
    }
    if (reader->done)
        return nullptr;
    // lua_load keeps calling the reader until it gets null or a zero size, so without this mark it
    // would receive the same buffer forever.
    reader->done = true;
    *size = size_t(reader->source->stream.size());
    return reinterpret_cast<const char*>(reader->source->stream.data());
}

} // namespace

ScriptEventQueue::ScriptEventQueue(ScriptHost& host) : host_(host) {}

ScriptEventQueue::~ScriptEventQueue()
{
    release();
}

bool ScriptEventQueue::openState()
{
    // An open state is kept, so a second call changes nothing.
    if (!state_)
        state_ = luaL_newstate();
    return state_ != nullptr;
}

void ScriptEventQueue::release()
{
    sources_.clear();
    // Clearing this makes sourcesBound() false again, so a new state can have its sources loaded.
    boundState_ = nullptr;
    calls_.clear();
    if (state_)
        lua_close(state_);
    // The destructor calls release again after an explicit one; the null state keeps it from
    // closing twice.
    state_ = nullptr;
}

void ScriptEventQueue::collectSources(ScriptDataSource& data)
{
    for (const std::string& name : data.fileNames(".lua")) {
        auto source = std::make_unique<ScriptSource>();
        // The shortened name is the one sorted, compared and later looked up; names equal after
        // the cut share one entry, the first found.
        source->name = name.substr(0, ScriptSource::kNameLimit);
        auto place = std::lower_bound(sources_.begin(), sources_.end(), source->name,
                                      [](const auto& s, const std::string& n) { return s->name < n; });
        if (place == sources_.end() || (*place)->name != source->name)
            sources_.insert(place, std::move(source));
    }
}

bool ScriptEventQueue::loadSources(ScriptDataSource& data)
{
    // Set before the first source loads, so after a failure the list still counts as bound until
    // release.
    boundState_ = state_;
    for (auto& source : sources_) {
        if (!loadSource(data, *source)) {
            Log::error("Can't load script resource [%s]", source->name.c_str());
            return Log::error("Cannot find script sources");
        }
    }
    return true;
}

bool ScriptEventQueue::loadSource(ScriptDataSource& data, ScriptSource& source)
{
    if (!data.contains(".lua", source.name, ""))
        return Log::error("PANIC: not found Lua resource [%s]", source.name.c_str());
    if (!data.findAndLoad(".lua", source.name, "", source.stream))
        return Log::error("Can't load Lua resource code [%s]", source.name.c_str());
    SourceReader reader{&source};
    const std::string chunkName = "@" + source.name;
    const int compiled = lua_load(state_, &readScriptSource, &reader, chunkName.c_str());
    // The compiled function no longer needs the text, so the buffer goes now, whether or not
    // compiling succeeded.
    source.stream.release();
    source.consumed = true;
    if (compiled != 0) {
        // A failed load leaves its message on the stack where the compiled function would be;
        // popping it restores the height.
        lua_pop(state_, 1);
        return Log::error("Fail to load Lua file :[%s]", source.name.c_str());
    }
    // A source's own statements run as a start-up function does.
    if (host_.protectedCall(0, 0, false, ScriptCallKind::kEntry) != 0) {
        lua_pop(state_, 1);
        return Log::error("Fail to compile Lua file :[%s]", source.name.c_str());
    }
    return true;
}

void ScriptEventQueue::push(std::string_view label, const ScriptStringArgs& record)
{
    // A call refused here is dropped, not kept until scripts are enabled again.
    if (host_.scriptsDisabled()) {
        Log::scriptError("SCRIPT: event [%s] blocked: disabled by engine at this time", record.description().c_str());
        return;
    }
    calls_.append(label, record);
}

namespace {

// Sized by the call's own count rather than kViewLimit, so a call refused for too many arguments
// is still described in full.
std::string describe(const ScriptCallBuffer::Call& call)
{
    std::vector<std::string_view> strings(call.count);
    const char* at = call.strings;
    for (std::string_view& text : strings)
        text = ScriptCallBuffer::text(at);
    return ScriptStringArgs::describe(strings.data(), strings.size());
}

// Room for the name, the most arguments allowed and one more. With a maximum of 8 that is 10
// views, while invoke accepts at most 9 strings.
constexpr size_t kViewLimit = ScriptStringArgs::kMaxArguments + 2;

} // namespace

// Every call runs from the buffer's bytes, which stay in place while the dispatch
// holds them. The in-event bit keeps the value it had before, so a nested dispatch
// inside a queued call leaves it set for the rest of the outer call.
void ScriptEventQueue::dispatch(bool atSafePoint)
{
    struct Hold {
        ScriptCallBuffer& calls;
        explicit Hold(ScriptCallBuffer& c) : calls(c) { calls.hold(); }
        ~Hold() { calls.unhold(); }
    } hold(calls_);
    std::string_view strings[kViewLimit];
    // Shared by all calls of the loop: report prints it only for kFailed, and invoke rewrites it
    // before answering that.
    std::string message;
    // pending() is read again each round, so calls queued by a running call join this dispatch. A
    // function that queues itself again runs 50 times here, then waits for the next dispatch.
    for (int ran = 0; ran < kDispatchLimit && calls_.pending() > 0; ++ran) {
        ScriptCallBuffer::Call call;
        const size_t offset = calls_.takeFront(call, strings, kViewLimit);
        uint32_t* flags = host_.sessionFlags();
        const uint32_t before = flags ? *flags & ScriptHost::kSessionInEvent : 0;
        if (flags)
            *flags |= ScriptHost::kSessionInEvent;
        const Outcome outcome =
            invoke(strings, call.count, message, atSafePoint ? ScriptCallKind::kEntry : ScriptCallKind::kInner);
        // Only the in-event bit is put back; other bits the call changed stay. Flags 0x5 become
        // 0x7 for the call; if it sets 0x8, the result is 0xD.
        if (flags)
            *flags = (*flags & ~ScriptHost::kSessionInEvent) | before;
        if (outcome != Outcome::kDone && outcome != Outcome::kUndefined) {
            ScriptCallBuffer::Call again; // the buffer may have grown
            // The offset finds the call again where old pointers might not. No views are requested
            // because describe unpacks the strings itself.
            calls_.read(offset, again, strings, 0);
            report(outcome, again.label.data(), describe(again), message);
        }
    }
}

bool ScriptEventQueue::runCall(const char* label, const ScriptStringArgs& record, std::string* error,
                               ScriptCallKind kind)
{
    std::string_view strings[kViewLimit];
    const size_t count = std::min(record.count(), kViewLimit);
    for (size_t i = 0; i < count; ++i)
        strings[i] = record.string(i);
    std::string message;
    // The full count is passed, not the clipped one, so that invoke can refuse a record with too
    // many strings.
    const Outcome outcome = invoke(strings, record.count(), message, kind);
    if (outcome == Outcome::kDone)
        return true;
    if (outcome != Outcome::kUndefined)
        report(outcome, label, record.description(), message);
    // The caller's text is written only for an error raised by the script; other failures leave it
    // untouched.
    if (outcome == Outcome::kFailed && error)
        *error = message;
    return false;
}

// Only the first kViewLimit strings are read: more is too many arguments.
// Without arguments the function runs with the error handler, with arguments without.
// The stack ends as it began.
ScriptEventQueue::Outcome ScriptEventQueue::invoke(const std::string_view* strings, size_t count, std::string& message,
                                                   ScriptCallKind kind)
{
    const int top = lua_gettop(state_);
    // No strings means a null name, which pushFunction logs and refuses. It leaves the stack as it
    // was, so no reset is needed.
    if (!host_.pushFunction(count == 0 ? nullptr : strings[0].data()))
        return Outcome::kUndefined;
    // The count includes the name, hence the + 1. This follows the lookup, so an undefined
    // function is reported as undefined whatever its arguments.
    if (count > ScriptStringArgs::kMaxArguments + 1) {
        lua_settop(state_, top);
        return Outcome::kTooMany;
    }
    // Three strings give two arguments, taken from slots 1 and 2.
    const int arguments = int(count) - 1;
    int result = 0;
    try {
        for (int i = 1; i <= arguments; ++i)
            lua_pushlstring(state_, strings[i].data(), strings[i].size());
        result = host_.protectedCall(arguments, 0, arguments == 0, kind);
    } catch (...) {
        lua_settop(state_, top);
        reportBindingException();
        return Outcome::kException;
    }
    if (result != 0) {
        // Null when the error value is neither a string nor a number, such as a table. The text
        // must be copied before lua_settop drops the value that owns it.
        const char* text = lua_tostring(state_, -1);
        message.assign(text ? text : "");
        message.resize(std::min(message.size(), kErrorTextLimit));
    }
    lua_settop(state_, top);
    return result == 0 ? Outcome::kDone : Outcome::kFailed;
}

void ScriptEventQueue::report(Outcome outcome, const char* label, const std::string& description,
                              const std::string& message)
{
    if (outcome == Outcome::kTooMany)
        Log::error("Invalid %s [%s]: Args count is to big", label, description.c_str());
    else if (outcome == Outcome::kException)
        Log::scriptError("Exception %s(%s)", label, description.c_str());
    else if (outcome == Outcome::kFailed)
        Log::scriptError("Exception %s(%s): %s", label, description.c_str(), message.c_str());
}

} // namespace qm
