#pragma once

#include "ScriptFixture.h"

#include "core/time/TimeManager.h"
#include "game/QuestBinding.h"
#include "game/QuestDataManager.h"
#include "game/QuestLogic.h"
#include "model/ModelActions.h"
#include "script/ScriptRegistrations.h"
#include "support/RecordingSession.h"
#include "support/ToolRun.h"

#include <map>
#include <string>
#include <vector>

namespace qm::test {

// Little-endian bytes in the quest formats' field forms.
struct QuestBytes {
    QuestBytes& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    QuestBytes& text8(const std::string& t)
    {
        out.push_back(uint8_t(t.size()));
        out.insert(out.end(), t.begin(), t.end());
        return *this;
    }
    QuestBytes& text16(const std::string& t)
    {
        out.push_back(uint8_t(t.size()));
        out.push_back(uint8_t(t.size() >> 8));
        out.insert(out.end(), t.begin(), t.end());
        return *this;
    }
    QuestBytes& name128(const std::string& t)
    {
        out.insert(out.end(), t.begin(), t.end());
        out.insert(out.end(), 128 - t.size(), 0);
        return *this;
    }
    // A call as the ".quest" file and the save both store it.
    QuestBytes& call(const std::string& name, const std::string& a = "", const std::string& b = "",
                     const std::string& c = "")
    {
        return text8(name).text16(a).text16(b).text16(c);
    }
    std::vector<uint8_t> out;
};

// Quest files made by qm-mkdata from text, packaged with Lua sources; a script host with the
// class "Quest" over an interpreter and its database, and models' zones by name.
class QuestFixture : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        logic.attach(&quests, &host);
        logic.setQuestLogSwitch([this] { return questLog; });
        logic.setZoneLookup([this](const std::string& name) -> std::vector<ActionZone>* {
            const auto found = models.find(name);
            return found == models.end() ? nullptr : &found->second;
        });
        host.registrations().set(ScriptRegistrations::kQuest, [this](lua_State* L) { registerQuestScript(L, logic); });
    }

    void TearDown() override
    {
        quests.release();
        ScriptFixture::TearDown();
    }

    // The ".quest" bytes qm-mkdata makes of the text.
    std::vector<uint8_t> makeQuest(const std::string& text)
    {
        writeText(folder, "q.txt", text);
        EXPECT_EQ(runTool(folder, "qm-mkdata", "quest q.txt q.quest"), 0) << readText(folder, "out.txt");
        const std::string bytes = readText(folder, "q.quest");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    static Files questFile(const std::string& name, const std::vector<uint8_t>& content)
    {
        return {bytes(".quest", "", name, content)};
    }

    // Packages the quest files with the Lua source, starts the host and loads the quests.
    bool startWith(const Files& questFiles, const std::string& lua)
    {
        Files files = variableFiles();
        files.insert(files.end(), questFiles.begin(), questFiles.end());
        files.push_back(ScriptFixture::lua("main", "function system_reset() end\n" + lua));
        writePackage(0, files);
        return buildDatabase() && variables.initialize() && host.initialize(data) && quests.initialize();
    }

    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
    QuestDataManager quests{db, context};
    QuestLogic logic;
    bool questLog = false;
    std::map<std::string, std::vector<ActionZone>> models;
};

} // namespace qm::test
