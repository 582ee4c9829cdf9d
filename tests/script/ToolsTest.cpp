/*
 * Runs the built qm-varc and qm-pack programs on small text files and then starts the script host
 * on their output. The order matters: the pack list names compiled files, so qm-varc has to run
 * before qm-pack, and the database is built only once the pack exists. One compiled file stays out
 * of the pack and is loaded by hand, and two last runs must fail.
 */
#include "ScriptFixture.h"

#include "core/stream/MemoryStream.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

class ToolsTest : public ScriptFixture {
protected:
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // tool reads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(folder.native() + "/" + name) << text; }
    int tool(const char* name, const std::string& arguments)
    {
        // The cd lets the arguments use bare file names. Each run overwrites out.txt, so it holds
        // the output of the last tool only.
        const std::string command = "cd '" + folder.native() + "' && '" QM_BINARY_DIR "/bin/" + name + "' " +
                                    arguments + " > out.txt 2>&1";
        return std::system(command.c_str());
    }
};

// The variables compiled by qm-varc and the sources packed by qm-pack start the host.
TEST_F(ToolsTest, VariablesAndSourcesFromTheToolsStartTheHost)
{
    write("globals.txt", "system {\n  SF_ui_title = \"From the tools\"\n}\n");
    write("locale.txt", "menu {\n  start = L\"Start\"\n}\n");
    write("sword.txt", "@attach Items\nsword {\n  speed = 2\n}\n");
    write("main.lua", "function system_reset() title = globals:get('system.SF_ui_title').value end\n");
    // The last column names files made above. The sword file is not listed, so the host starts
    // without it.
    write("list.txt", ".ptxt4 var globals globals.ptxt4\n.ptxt4 loc locale locale.ptxt4\n.lua - main main.lua\n");
    ASSERT_EQ(tool("qm-varc", "globals.txt globals.ptxt4"), 0);
    ASSERT_EQ(tool("qm-varc", "locale.txt locale.ptxt4"), 0);
    ASSERT_EQ(tool("qm-varc", "sword.txt sword.txt4"), 0);
    ASSERT_EQ(tool("qm-pack", "data000.pak list.txt"), 0);
    ASSERT_TRUE(buildDatabase());
    ASSERT_TRUE(variables.initialize());
    ASSERT_TRUE(host.initialize(data)) << ::testing::PrintToString(logTexts());
    EXPECT_EQ(global("title"), "From the tools");
    EXPECT_EQ(variables.locales.root().get("menu.start")->type(), SVT_WSTRING);

    std::ifstream file(folder.native() + "/sword.txt4", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MemoryStream stream(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    // The source's "@attach Items" line is why the value is found below under items.sword and not
    // at the root.
    ASSERT_EQ(variables.globals.loadResource(stream, "sword", 0), 0);
    EXPECT_FLOAT_EQ(variables.globals.root().get("items.sword.speed")->number(), 2.0f);

    write("bad.txt", "name = \"unterminated\n");
    EXPECT_NE(tool("qm-varc", "bad.txt bad.ptxt4"), 0);
    // The same source compiled above as sword.txt4, so here it is the output's name that must be
    // refused.
    EXPECT_NE(tool("qm-varc", "sword.txt sword.bin"), 0);
}

} // namespace
} // namespace qm::test
