#include "script/ScriptEventQueue.h"

#include "core/log/Log.h"
#include "script/ScriptDataSource.h"
#include "script/ScriptHost.h"

#include <luabind/detail/pcall.hpp>
#include <lua.hpp>

#include <algorithm>

namespace qm {
namespace {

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
    if (!state_)
        state_ = luaL_newstate();
    return state_ != nullptr;
}

void ScriptEventQueue::release()
{
    sources_.clear();
    boundState_ = nullptr;
    queue_.clear();
    if (state_)
        lua_close(state_);
    state_ = nullptr;
}

void ScriptEventQueue::collectSources(ScriptDataSource& data)
{
    for (const std::string& name : data.fileNames(".lua")) {
        auto source = std::make_unique<ScriptSource>();
        source->name = name.substr(0, ScriptSource::kNameLimit);
        auto place = std::lower_bound(sources_.begin(), sources_.end(), source->name,
                                      [](const auto& s, const std::string& n) { return s->name < n; });
        if (place == sources_.end() || (*place)->name != source->name)
            sources_.insert(place, std::move(source));
    }
}

bool ScriptEventQueue::loadSources(ScriptDataSource& data)
{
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
    source.stream.release();
    source.consumed = true;
    if (compiled != 0) {
        lua_pop(state_, 1);
        return Log::error("Fail to load Lua file :[%s]", source.name.c_str());
    }
    if (lua_pcall(state_, 0, 0, 0) != 0) {
        lua_pop(state_, 1);
        return Log::error("Fail to compile Lua file :[%s]", source.name.c_str());
    }
    return true;
}

void ScriptEventQueue::push(ScriptStringArgs record)
{
    if (host_.scriptsDisabled()) {
        Log::scriptError("SCRIPT: event [%s] blocked: disabled by engine at this time", record.description().c_str());
        return;
    }
    queue_.push_back(std::move(record));
}

void ScriptEventQueue::dispatch()
{
    for (int ran = 0; ran < kDispatchLimit && !queue_.empty(); ++ran) {
        ScriptStringArgs call = std::move(queue_.front());
        queue_.pop_front();
        uint32_t* flags = host_.sessionFlags();
        if (flags)
            *flags |= ScriptHost::kSessionInEvent;
        runCall(call.label().c_str(), call);
        if (flags)
            *flags &= ~ScriptHost::kSessionInEvent;
    }
}

bool ScriptEventQueue::runCall(const char* label, const ScriptStringArgs& record, std::string* error)
{
    if (!host_.functionExists(record.empty() ? nullptr : record.name().c_str()))
        return false;
    if (record.argumentCount() > ScriptStringArgs::kMaxArguments)
        return Log::error("Invalid %s [%s]: Args count is to big", label, record.description().c_str());
    std::string message;
    bool ok = false;
    const int top = lua_gettop(state_);
    try {
        ok = invoke(record, message);
    } catch (...) {
        lua_settop(state_, top);
        return Log::scriptError("Exception %s(%s)", label, record.description().c_str());
    }
    if (ok)
        return true;
    message.resize(std::min(message.size(), kErrorTextLimit));
    Log::scriptError("Exception %s(%s): %s", label, record.description().c_str(), message.c_str());
    if (error)
        *error = message;
    return false;
}

// Without arguments the binding library's call (with the error handler) runs it,
// with arguments a plain protected call.
bool ScriptEventQueue::invoke(const ScriptStringArgs& record, std::string& error)
{
    const int top = lua_gettop(state_);
    lua_getglobal(state_, record.name().c_str());
    const int arguments = int(record.argumentCount());
    for (int i = 1; i <= arguments; ++i)
        lua_pushlstring(state_, record.string(size_t(i)).data(), record.string(size_t(i)).size());
    const int result = arguments == 0 ? luabind::detail::pcall(state_, 0, 0) : lua_pcall(state_, arguments, 0, 0);
    if (result != 0) {
        const char* text = lua_tostring(state_, -1);
        error = text ? text : "";
    }
    lua_settop(state_, top);
    return result == 0;
}

} // namespace qm
