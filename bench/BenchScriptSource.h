#pragma once
// One Lua source held in memory, for benchmarks that start a script host.
#include "core/stream/MemoryStream.h"
#include "script/ScriptDataSource.h"

#include <lua.hpp>

#include <cstring>

class BenchScriptSource : public qm::ScriptDataSource {
public:
    explicit BenchScriptSource(const char* source) : source_(source) {}
    std::vector<std::string> fileNames(std::string_view) override { return {"bench"}; }
    bool contains(std::string_view, std::string_view, std::string_view) override { return true; }
    bool findAndLoad(std::string_view, std::string_view, std::string_view, qm::MemoryStream& stream) override
    {
        stream.write(source_, int32_t(std::strlen(source_)));
        stream.setPosition(0);
        return true;
    }

private:
    const char* source_;
};

// Calls the script's global function with one integer; false when the call fails.
inline bool callScript(lua_State* L, const char* function, int argument)
{
    lua_getglobal(L, function);
    lua_pushinteger(L, argument);
    if (lua_pcall(L, 1, 0, 0) == 0)
        return true;
    lua_pop(L, 1);
    return false;
}
