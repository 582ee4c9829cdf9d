// ".quest" files from qm-mkdata: the layout, the reader's refusals, and the database's merge
// of quests by name.
#include "QuestFixture.h"

#include "core/stream/MemoryStream.h"
#include "game/KzQuestData.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Follows quest data from text to database: the qm-mkdata tool compiles the text, KzQuestData
// reads the bytes and writes them back, and the database merges the loaded files. Bytes put
// together by hand with QuestBytes serve as the reference for the layout and give the reader input
// that is damaged or out of order. This sample and sampleBytes describe the same quest, so a
// change to one needs the matching change in the other.
const char* const kSample = "# a door and a chest\n"
                            "quest q1\n"
                            "event start\n"
                            "  call open | a | | c\n"
                            "object door2 door1\n"
                            "  action use\n"
                            "    case locked\n"
                            "      rule\n"
                            "        if isLocked|x\n"
                            "      call say|locked\n"
                            "  action look\n";

// Lists are stored as a count followed by their entries, nested: quests, functions, calls, then
// objects with names, actions, cases, lines, conditions and calls. A list without entries is just
// a 0, as for the cases of "look". The sample has door2 before door1 and "use" before "look"; here
// both pairs stand sorted.
std::vector<uint8_t> sampleBytes()
{
    QuestBytes b;
    b.i32(1).text8("q1");
    b.i32(1).text8("start").i32(1).call("open", "a", "", "c");
    b.i32(1).i32(2).name128("door1").name128("door2");
    b.i32(2).text8("look").i32(0);
    b.text8("use").i32(1).text8("locked").i32(1).i32(1).call("isLocked", "x").i32(1).call("say", "locked");
    return b.out;
}

// Passes on the reader's result: the number of bytes read, or a negative value when the data is
// refused.
int32_t readBytes(const std::vector<uint8_t>& bytes, KzQuestData& data)
{
    MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    return data.read(in);
}

std::vector<uint8_t> written(const KzQuestData& data)
{
    MemoryStream out(true);
    EXPECT_GE(data.write(out), 0);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

class QuestDataTest : public QuestFixture {};

// The tool writes the table's layout with objects and actions sorted; the reader gives
// none for an empty argument and the writer stores it as length 0 again.
TEST_F(QuestDataTest, ToolWritesTheLayoutAndItReadsBack)
{
    const std::vector<uint8_t> bytes = makeQuest(kSample);
    ASSERT_EQ(bytes, sampleBytes());
    KzQuestData data;
    ASSERT_EQ(readBytes(bytes, data), int32_t(bytes.size()));
    ASSERT_EQ(data.quests.size(), 1u);
    // The sample's "open | a | | c" loses the blanks around its bars, and the empty middle
    // argument keeps its place, so "c" stays the third.
    const QuestCall& open = data.quests[0].functions.at(0).calls.at(0);
    EXPECT_EQ(open.args[0], "a");
    EXPECT_TRUE(open.args[1].empty());
    EXPECT_EQ(open.args[2], "c");
    const QuestObject& entry = data.quests[0].objects.at(0);
    EXPECT_TRUE(entry.hasName("door1"));
    // Stops the test here when the action is missing, since the next line dereferences the result.
    ASSERT_NE(entry.findAction("use"), nullptr);
    EXPECT_EQ(entry.findAction("use")->cases.at(0).lines.at(0).conditions.at(0).name, "isLocked");
    EXPECT_EQ(written(data), bytes);

    KzQuestData none;
    // No quests at all is a valid file: the count alone, 4 bytes.
    EXPECT_EQ(readBytes(QuestBytes().i32(0).out, none), 4);
    EXPECT_TRUE(none.quests.empty());
}

TEST_F(QuestDataTest, ReaderRefusesLengthsAboveTheirFieldsAndCountsBeyondTheBytes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::string long63(63, 'n'), long64(64, 'n'), long127(127, 'q'), long128(128, 'q');
    const auto quest = [](const std::string& questName, const std::string& callName) {
        return QuestBytes().i32(1).text8(questName).i32(1).text8("f").i32(1).call(callName).i32(0).out;
    };
    // The longest names that fit are read first, which shows that the builder makes a valid file
    // and that one character more is what the reader refuses below.
    KzQuestData fits;
    EXPECT_GT(readBytes(quest(long127, long63), fits), 0);
    EXPECT_EQ(fits.quests.at(0).name, long127);

    std::vector<uint8_t> truncated = quest("q", "c");
    // The last 4 bytes are the object count, so cutting 5 also takes the final byte of the call
    // before it.
    truncated.resize(truncated.size() - 5);
    const Case cases[] = {
        {"call name of 64", quest("q", long64)},
        {"quest name of 128", quest(long128, "c")},
        {"negative quest count", QuestBytes().i32(-1).out},
        {"quest count beyond the bytes", QuestBytes().i32(1000).text8("q").i32(0).i32(0).out},
        {"negative object count", QuestBytes().i32(1).text8("q").i32(0).i32(-2).out},
        {"names beyond the bytes", QuestBytes().i32(1).text8("q").i32(0).i32(1).i32(2).name128("a").i32(0).out},
        {"argument beyond the bytes", QuestBytes().i32(1).text8("q").i32(1).text8("f").i32(1).text8("c").out},
        {"truncated", truncated},
    };
    for (const Case& c : cases) {
        KzQuestData data;
        EXPECT_LT(readBytes(c.bytes, data), 0) << c.what;
        // A refusal leaves nothing half read: with a count of 1000 and one complete quest in the
        // bytes, that quest is not kept either.
        EXPECT_TRUE(data.quests.empty()) << c.what;
    }
}

// A file stored out of order is put in order: the lookups search by name.
TEST_F(QuestDataTest, ObjectNamesAndActionsOutOfOrderAreSorted)
{
    QuestBytes b;
    b.i32(1).text8("q").i32(0).i32(1).i32(2).name128("zed").name128("abe");
    b.i32(2).text8("walk").i32(0).text8("eat").i32(0);
    KzQuestData data;
    ASSERT_EQ(readBytes(b.out, data), int32_t(b.out.size()));
    const QuestObject& entry = data.quests[0].objects[0];
    EXPECT_EQ(entry.names, (std::vector<std::string>{"abe", "zed"}));
    EXPECT_NE(entry.findAction("walk"), nullptr);
    EXPECT_NE(entry.findAction("eat"), nullptr);
}

TEST_F(QuestDataTest, ToolRefusesNamesAboveTheirFieldsAndStrayStatements)
{
    // Names of exactly 127 and 63 characters have to pass, so the refusals below start one
    // character later.
    const std::string ok = "quest " + std::string(127, 'q') + "\nevent e\ncall " + std::string(63, 'c') + "\n";
    writeText(folder, "ok.txt", ok);
    EXPECT_EQ(runTool(folder, "qm-mkdata", "quest ok.txt ok.quest"), 0) << readText(folder, "out.txt");
    // Each text breaks one rule. Four names are one character too long, one call has four
    // arguments where three fit, a call and a case stand without the event or action they belong
    // to, and the last uses an unknown statement.
    const std::vector<std::string> refused = {
        "quest " + std::string(128, 'q') + "\n",
        "quest q\nevent e\ncall " + std::string(64, 'c') + "\n",
        "quest q\nobject o\naction " + std::string(64, 'a') + "\n",
        "quest q\nobject " + std::string(128, 'o') + "\n",
        "quest q\nevent e\ncall c|1|2|3|4\n",
        "call c\n",
        "quest q\nobject o\ncase c\n",
        "quest q\nevent e\nfly away\n",
    };
    for (const std::string& text : refused) {
        writeText(folder, "bad.txt", text);
        EXPECT_NE(runTool(folder, "qm-mkdata", "quest bad.txt bad.quest"), 0) << text;
    }
}

// Records are named by their files and kept in name order: a quest defined in two files
// gets the functions of the first file, then of the second.
TEST_F(QuestDataTest, QuestsOfOneNameMergeInRecordOrder)
{
    // The second file is added first, so the order checked below can come only from the record
    // names and not from the order of adding.
    Files files = questFile("b_second", makeQuest("quest q1\nevent late\nobject box\n"));
    files.push_back(questFile("a_first", makeQuest("quest q1\nevent early\nquest other\nevent skip\n"))[0]);
    files.push_back(questFile("empty", QuestBytes().i32(0).out)[0]);
    ASSERT_TRUE(startWith(files, "x = 1\n")) << ::testing::PrintToString(logTexts());
    ASSERT_EQ(quests.count(), 3u);
    QuestState state;
    ASSERT_TRUE(quests.createContext("q1", state));
    EXPECT_EQ(state.name, "q1");
    ASSERT_EQ(state.functions.size(), 2u);
    EXPECT_EQ(state.functions[0].name, "early");
    EXPECT_EQ(state.functions[1].name, "late");
    EXPECT_EQ(state.objects.size(), 1u);
}

TEST_F(QuestDataTest, MissingQuestsAndCompilingOnlyLogTheirMessages)
{
    ASSERT_TRUE(startWith(questFile("q", makeQuest("quest q1\nevent e\n")), "x = 1\n"));
    quests.findOrCreate("gone");
    // The log is compared as a whole, so whatever was logged up to here has to go first.
    log.clear();
    QuestState state;
    state.name = "before";
    EXPECT_FALSE(quests.createContext("q9", state));
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Can't create quest context with name [q9]: NOT found"});
    // A failed lookup leaves the caller's state as it was.
    EXPECT_EQ(state.name, "before");

    log.clear();
    EXPECT_FALSE(quests.compile("quests.xls", "quests.quest", "quests", 0, 0));
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Fail to compile quest data from file [quests.xls]"});
}

} // namespace
} // namespace qm::test
