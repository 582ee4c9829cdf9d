/*
 * Builds a small game installation in a temporary folder and runs a script host on it, so tests
 * can work with real packages. Variable texts are compiled to their node form, packed together
 * with Lua sources, and found again through the package database. The usual path is SetUp, then
 * start, then exec and global to run chunks and read results, while the log helpers search what
 * was recorded. SetUp must come first because it attaches the variables and timers that start
 * relies on.
 */
#include "ScriptFixture.h"

#include "core/stream/MemoryStream.h"
#include "script/ScriptVariableFormat.h"
#include "script/ScriptVariableText.h"
#include "core/stream/StreamWriter.h"

#include <lua.hpp>

#include <algorithm>
#include <fstream>

namespace qm::test {

void ScriptFixture::SetUp()
{
    // Installed first so that messages from the following steps are captured too.
    Log::setCurrent(&log);
    ASSERT_FALSE(folder.native().empty());
    std::ofstream(folder.native() + "/data.txt") << "[data#.pak]\nscripts.lua >> scripts\n";
    host.setSessionFlags(&sessionFlags);
    host.attachVariables(variables, &paths);
    host.attachTimers(timers);
}

void ScriptFixture::TearDown()
{
    // The timers go while the host is still there, and the log is detached last because it is a
    // member that dies with the fixture.
    timers.global().deleteAll();
    host.release();
    Log::setCurrent(nullptr);
}

PackageWriter::File ScriptFixture::lua(const std::string& name, const std::string& source)
{
    return {".lua", "", name, std::vector<uint8_t>(source.begin(), source.end()), 0, true};
}

PackageWriter::File ScriptFixture::bytes(const std::string& extension, const std::string& mask,
                                         const std::string& name, const std::vector<uint8_t>& content)
{
    return {extension, mask, name, content, 0, true};
}

std::vector<uint8_t> compileVariableText(const std::string& text)
{
    ScriptVariable root("root", SVT_ARRAY);
    ScriptVariableText parser;
    // An EXPECT is used because the ASSERT macros return without a value and so need a void
    // function.
    EXPECT_TRUE(parser.parse(text, root)) << parser.error();
    MemoryStream stream;
    StreamWriter writer(stream);
    EXPECT_TRUE(ScriptVariableFormat::writeNode(writer, root));
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

ScriptFixture::Files ScriptFixture::variableFiles()
{
    // The order matters to callers that pick one entry by index: 0 is the globals file, 1 the
    // locale file.
    return {
        bytes(".ptxt4", "var", "globals",
              compileVariableText("system {\n  SF_ui_title = \"Quenmire test\"\n  volume = 0.5\n}\n")),
        bytes(".ptxt4", "loc", "locale", compileVariableText("menu {\n  start = \"Start\"\n}\n")),
    };
}

void ScriptFixture::writePackage(uint8_t number, const Files& files)
{
    PackageWriter writer(0, number);
    for (const auto& f : files)
        ASSERT_TRUE(writer.add(f));
    char name[32];
    // Package 0 becomes data000.pak and package 12 data012.pak; a uint8_t never needs more than
    // three digits.
    std::snprintf(name, sizeof(name), "data%03u.pak", unsigned(number));
    ASSERT_TRUE(writer.save(folder.engine(name)));
}

bool ScriptFixture::buildDatabase()
{
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    return db.build();
}

bool ScriptFixture::start(const std::vector<std::pair<std::string, std::string>>& sources)
{
    Files files = variableFiles();
    for (const auto& [name, source] : sources)
        files.push_back(lua(name, source));
    writePackage(0, files);
    // Each step needs the one before it, and the first failure skips the rest.
    return buildDatabase() && variables.initialize() && host.initialize(data);
}

bool ScriptFixture::exec(const std::string& chunk)
{
    lua_State* L = host.state();
    lastError.clear();
    // A failed load and a failed call both leave one message on the stack, which is popped below
    // to keep the stack balanced.
    if (luaL_loadstring(L, chunk.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0)
        return true;
    // An error value that is neither string nor number has no text, so the message is then empty.
    lastError = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return false;
}

std::string ScriptFixture::global(const char* name)
{
    lua_State* L = host.state();
    lua_getglobal(L, name);
    // Numbers are converted as well, so 1 reads back as "1". The text belongs to Lua and is copied
    // before the pop.
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false") : "?";
    lua_pop(L, 1);
    return value;
}

std::vector<std::string> ScriptFixture::logTexts() const
{
    std::vector<std::string> texts;
    for (const LogRecord& record : log.records())
        texts.push_back(record.text);
    return texts;
}

bool ScriptFixture::logged(const std::string& text) const
{
    return loggedCount(text) > 0;
}

size_t ScriptFixture::loggedCount(const std::string& text) const
{
    const auto texts = logTexts();
    // Counts records whose whole text is equal, so a partial message does not match here.
    return size_t(std::count(texts.begin(), texts.end(), text));
}

bool ScriptFixture::loggedContaining(const std::string& part) const
{
    const auto texts = logTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

} // namespace qm::test
