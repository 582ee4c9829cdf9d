// The quest part of a save: its bytes, a read of them back, a quest gone since the save,
// the in-progress flags and the refusals.
#include "QuestFixture.h"

#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Only the first argument can be set; the other two stay empty, matching savedRecord, which writes
// them as zero lengths.
QuestCallRecord record(int32_t group, const std::string& name, const std::string& arg1, const std::string& object,
                       const std::string& source)
{
    QuestCallRecord r;
    r.group = group;
    r.call.name = name;
    r.call.args[0] = arg1;
    r.object = object;
    r.source = source;
    return r;
}

// The saved form of one record: the group, the call with its three arguments, then object and
// source with one-byte lengths. Group 0, "A", no arguments, no object and source "go" take 4 + 2 +
// 6 + 1 + 3 = 16 bytes.
QuestBytes& savedRecord(QuestBytes& b, int32_t group, const std::string& name, const std::string& arg1,
                        const std::string& object, const std::string& source)
{
    return b.i32(group).call(name, arg1).text8(object).text8(source);
}

// Object and mode have two-byte lengths here, unlike the object in a record. "door1" with mode
// "open" takes 7 + 6 + 12 = 25 bytes.
QuestBytes& value(QuestBytes& b, const std::string& object, const std::string& mode, int32_t state, int32_t tag,
                  int32_t action)
{
    return b.text16(object).text16(mode).i32(state).i32(tag).i32(action);
}

// The expected bytes are built by hand, so a change of the layout shows up even if writer and
// reader change together. After the flags and the quest name come pending, the stack flags and the
// records from the bottom up, the backups, the current record without a count, and the values by
// quest. A quest without values, such as q2, is still written, with count 0.
std::vector<uint8_t> savedBytes(const std::string& quest, int32_t stackFlags)
{
    QuestBytes b;
    b.i32(QuestLogic::kDebug | QuestLogic::kDebugTraceRun).text8(quest);
    b.i32(2).i32(stackFlags).i32(2);
    savedRecord(b, 2, "B", "x", "door1", "use");
    savedRecord(b, 0, "A", "", "", "go");
    b.i32(1).text16("bk").i32(1);
    savedRecord(b, 1, "C", "", "", "go");
    savedRecord(b, 0, "show", "now", "chest", "open");
    b.i32(2).text8("q1").i32(2);
    value(b, "chest:lid", "", 0, 0, 2);
    value(b, "door1", "open", 3, 4, 1);
    b.text8("q2").i32(0);
    return b.out;
}

class QuestStateTest : public QuestFixture {
protected:
    // The quest is packaged and loaded but not selected, so each test decides whether q1 is
    // already active before a read.
    void SetUp() override
    {
        QuestFixture::SetUp();
        ASSERT_TRUE(startWith(questFile("q1", makeQuest("quest q1\nevent go\ncall A\n")), ""));
    }

    // The bytes are copied out because the stream ends with this method.
    std::vector<uint8_t> write()
    {
        MemoryStream out(true);
        EXPECT_GE(logic.writeState(out), 0);
        return std::vector<uint8_t>(out.data(), out.data() + out.size());
    }

    // Answers the number of bytes read, or a negative number when the reader refuses them.
    // Comparing it with the full size also shows that nothing was left over.
    int32_t read(const std::vector<uint8_t>& bytes)
    {
        MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
        return logic.readState(in);
    }
};

TEST_F(QuestStateTest, WritesTheLayoutAndReadsItBack)
{
    logic.flags = QuestLogic::kDebug | QuestLogic::kDebugTraceRun;
    ASSERT_TRUE(logic.selectQuest("q1"));
    logic.stack.pending = 2;
    logic.stack.calls = {record(2, "B", "x", "door1", "use"), record(0, "A", "", "", "go")};
    logic.stack.backups = {QuestBackup{"bk", {record(1, "C", "", "", "go")}}};
    logic.stack.current = record(0, "show", "now", "chest", "open");
    // door1 is added before "chest:lid", yet the expected bytes have "chest:lid" first: values are
    // saved in the order of their names, which the reader also requires.
    QuestValue& door = logic.findValue(logic.findValues("q1"), "door1");
    door.mode = "open";
    door.state = 3;
    door.tag = 4;
    door.action = 1;
    logic.findValue(logic.findValues("q1"), "chest:lid").action = 2;
    logic.findValues("q2");
    const std::vector<uint8_t> bytes = write();
    ASSERT_EQ(bytes, savedBytes("q1", 0));

    // Clearing first means that what is checked next comes from the read. The one function shows
    // that q1 was selected again from the loaded quests, as the save holds only its name. Writing
    // once more compares all saved fields at once.
    logic.clearState();
    ASSERT_EQ(read(bytes), int32_t(bytes.size()));
    EXPECT_EQ(logic.state.functions.size(), 1u);
    EXPECT_EQ(write(), bytes);
}

// A save made inside a run or a pop must not stop the quests for good.
TEST_F(QuestStateTest, RunAndPopFlagsAreClearedOnRead)
{
    // 0x100 stands for a bit that is neither of the two flags: the reader must remove just those
    // and keep the rest of the field.
    const std::vector<uint8_t> bytes = savedBytes("q1", QuestStack::kRunning | QuestStack::kPopping | 0x100);
    ASSERT_EQ(read(bytes), int32_t(bytes.size()));
    EXPECT_EQ(logic.stack.flags, 0x100);
    EXPECT_TRUE(logic.stack.popToBackup("again", false));
    EXPECT_TRUE(logic.runStack());
}

TEST_F(QuestStateTest, AQuestGoneSinceTheSaveKeepsTheStackAndValues)
{
    // With q1 active beforehand, a failed restore has a visible result: the name stays "q1" but
    // its functions are emptied. The read still consumes all bytes and counts as a success, so
    // stack, backups and values are those of the save.
    ASSERT_TRUE(logic.selectQuest("q1"));
    const std::vector<uint8_t> bytes = savedBytes("gone", 0);
    ASSERT_EQ(read(bytes), int32_t(bytes.size()));
    EXPECT_TRUE(logged("Can't restore quest [gone]: NOT FOUND"));
    EXPECT_EQ(logic.state.name, "q1");
    EXPECT_TRUE(logic.state.functions.empty());
    EXPECT_EQ(logic.stack.calls.size(), 2u);
    EXPECT_NE(logic.stack.findBackup("bk"), nullptr);
    EXPECT_EQ(logic.findValue(logic.findValues("q1"), "door1").mode, "open");
}

TEST_F(QuestStateTest, ReaderRefusesNamesAboveTheirFieldsAndBadCounts)
{
    // Frames each case with a valid start up to the stack flags. The first part must write the
    // record and backup counts with their contents, the second the current record and the values,
    // so a case spoils only one place.
    const auto save = [](const std::function<void(QuestBytes&)>& stack, const std::function<void(QuestBytes&)>& rest) {
        QuestBytes b;
        b.i32(0).text8("q1").i32(0).i32(0);
        stack(b);
        rest(b);
        return b.out;
    };
    // The two zeros are the record count and the backup count.
    const auto noRecords = [](QuestBytes& b) { b.i32(0).i32(0); };
    const auto current = [](QuestBytes& b) { savedRecord(b, 0, "c", "", "", ""); };
    const auto noValues = [current](QuestBytes& b) { current(b), b.i32(0); };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The name lengths are 64 or 128 characters, which the length prefixes can hold, so the
    // refusal must come from the reader's own limits. A record takes at least 13 bytes, so 50 of
    // them need 650 while only 22 bytes follow the count. The truncated case ends after the
    // current record, where the count of quests with values is due.
    const Case cases[] = {
        {"call name of 64",
         save([](QuestBytes& b) { savedRecord(b.i32(1), 0, std::string(64, 'c'), "", "", "").i32(0); }, noValues)},
        {"object of 128",
         save([](QuestBytes& b) { savedRecord(b.i32(1), 0, "c", "", std::string(128, 'o'), "").i32(0); }, noValues)},
        {"backup name of 128", save([](QuestBytes& b) { b.i32(0).i32(1).text16(std::string(128, 'b')).i32(0); }, noValues)},
        {"negative record count", save([](QuestBytes& b) { b.i32(-1); }, noValues)},
        {"records beyond the bytes", save([](QuestBytes& b) { b.i32(50).i32(0); }, noValues)},
        {"mode of 64", save(noRecords, [current](QuestBytes& b) {
             current(b), b.i32(1).text8("q1").i32(1);
             value(b, "o", std::string(64, 'm'), 0, 0, 0);
         })},
        {"values out of order", save(noRecords, [current](QuestBytes& b) {
             // Both entries are valid by themselves; only "b" before "a" is wrong.
             current(b), b.i32(1).text8("q1").i32(2);
             value(b, "b", "", 0, 0, 0);
             value(b, "a", "", 0, 0, 0);
         })},
        {"quests out of order", save(noRecords, [current](QuestBytes& b) {
             // The same rule holds one level up, for the quest names.
             current(b), b.i32(2).text8("q2").i32(0).text8("q1").i32(0);
         })},
        {"truncated", save(noRecords, current)},
    };
    for (const Case& c : cases)
        EXPECT_LT(read(c.bytes), 0) << c.what;
    // The same frame with nothing spoiled is accepted to the last byte, so the refusals above come
    // from the changed part and not from the frame.
    const std::vector<uint8_t> fits = save(noRecords, noValues);
    EXPECT_EQ(read(fits), int32_t(fits.size()));
}

} // namespace
} // namespace qm::test
