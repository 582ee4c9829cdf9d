// Screen actions: the ".as" reader and writer, the text source and the tool that makes it,
// the hit test over a screen's layers and the instance's part of a save.
#include "game/KzSceneActionData.h"
#include "game/SceneActionDataManager.h"
#include "game/SceneActionInstance.h"
#include "game/ScreenActionContext.h"
#include "game/ScreenActionText.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace qm {
namespace {

using test::Bytes;

bool logged(const test::LogCapture& log, const std::string& part)
{
    const std::vector<std::string> texts = log.texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Quest action values by object (missing ones are made at -1, as the quest logic does).
class FakeContext : public ScreenActionContext {
public:
    int32_t objectAction(const std::string& object) override
    {
        asked.push_back(object);
        return values.try_emplace(object, -1).first->second;
    }
    Sprite* screenSprite() override { return nullptr; }
    bool onScreenSwitched() override { return ++switches > 0; }

    std::map<std::string, int32_t> values;
    std::vector<std::string> asked;
    int32_t switches = 0;
};

ScreenAction action(std::string name, int32_t order)
{
    ScreenAction made;
    made.name = std::move(name);
    made.order = order;
    return made;
}

Bytes actionBytes(const std::string& name, int32_t order, uint32_t flags, size_t setWord = 0, uint32_t wordValue = 0)
{
    Bytes b;
    b.u16(uint16_t(name.size())).text(name).i32(order).i32(10).i32(20).floats({0.5f, 0.25f, 1.0f});
    for (size_t i = 0; i < size_t(ScreenAction::kMaskWords); ++i)
        b.u32(i == setWord ? wordValue : 0);
    return b.u32(flags);
}

// The offsets: u32 screen count; per screen u16 name length, the name, u32 action count;
// per action u16 name length, the name, s32 order, help x, help y, 3 x f32 colour, 6,144
// mask bytes (bit x mod 32 of word (x / 32) * 192 + y), u32 flags.
TEST(ScreenActionData, ReadsAndWritesTheFileFieldByField)
{
    Bytes file;
    file.u32(1).u16(4).text("hall").u32(2);
    file.raw(actionBytes("door", 3, 1, (33 / 32) * 192 + 5, 1u << (33 % 32)).data.data(), actionBytes("door", 3, 1).size());
    file.raw(actionBytes("lamp", 0, 0).data.data(), actionBytes("lamp", 0, 0).size());
    MemoryStream in = file.stream();
    KzSceneActionData data;
    ASSERT_EQ(data.read(in), int32_t(file.size()));
    ASSERT_EQ(data.screens.size(), 1u);
    const ActionScreen& hall = data.screens[0];
    EXPECT_EQ(hall.name, "hall");
    ASSERT_EQ(hall.actions.size(), 2u);
    const ScreenAction& door = hall.actions[0];
    EXPECT_EQ(door.name, "door");
    EXPECT_EQ(door.order, 3);
    EXPECT_EQ(door.helpX, 10);
    EXPECT_EQ(door.helpY, 20);
    EXPECT_EQ(door.colour[1], 0.25f);
    EXPECT_TRUE(door.cell(33, 5));
    EXPECT_FALSE(door.cell(32, 5));
    EXPECT_FALSE(door.cell(33, 6));
    EXPECT_FALSE(door.visible());

    MemoryStream out;
    ASSERT_EQ(data.write(out), int32_t(file.size()));
    EXPECT_EQ(test::streamBytes(out), file.data);
}

TEST(ScreenActionData, RefusesCountsAndNamesBeyondTheirFieldsOrTheBytesLeft)
{
    const Bytes one = actionBytes("door", 0, 0);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"screen count beyond the bytes", Bytes().u32(2).u16(1).text("a").u32(0)},
        {"action count beyond the bytes", Bytes().u32(1).u16(1).text("a").u32(2).raw(one.data.data(), one.size())},
        {"screen name over 127", Bytes().u32(1).u16(128).text(std::string(128, 'a')).u32(0)},
        {"action cut short", Bytes().u32(1).u16(1).text("a").u32(1).raw(one.data.data(), one.size() - 1)},
        {"empty", Bytes()},
    };
    for (const auto& c : cases) {
        MemoryStream in = c.file.stream();
        KzSceneActionData data;
        data.screens.resize(3);
        EXPECT_LT(data.read(in), 0) << c.what;
        EXPECT_TRUE(data.screens.empty()) << c.what;
    }

    KzSceneActionData data;
    ActionScreen screen;
    screen.name = "hall";
    screen.insert(action(std::string(128, 'x'), 0));
    data.insert(std::move(screen));
    MemoryStream out;
    EXPECT_LT(data.write(out), 0);
}

// Of overlapping active actions the highest order wins, the later name among equal orders;
// an object without a quest value (made at -1) is inactive, and so is a masked-off cell.
TEST(ScreenActionData, HitTestTakesTheHighestOrderThenTheLaterName)
{
    ActionScreen screen;
    for (auto [name, order] : {std::pair{"a", 5}, std::pair{"b", 3}, std::pair{"c", 5}, std::pair{"d", 9}}) {
        ScreenAction made = action(name, order);
        made.setCell(255, 191, true);
        screen.insert(made);
    }
    FakeContext context;
    context.values = {{"a", 0}, {"b", 2}};
    EXPECT_EQ(ScreenAction::hitTest(255, screen, 191, context), 0); // a (5) over b (3)
    EXPECT_EQ(context.values.at("d"), -1);                           // d's value is made, inactive
    context.values["c"] = 0;
    EXPECT_EQ(ScreenAction::hitTest(255, screen, 191, context), 2); // c: equal order, later name
    EXPECT_EQ(ScreenAction::hitTest(254, screen, 191, context), -1);
    EXPECT_EQ(ScreenAction::hitTest(256, screen, 191, context), -1);
    EXPECT_EQ(ScreenAction::hitTest(255, screen, 192, context), -1);

    // The object is the text after the first ':' (unless it leads) up to a '=' (unless it leads).
    context.asked.clear();
    for (const char* name : {"use:chest=lid", ":x", "=y", "a:=b"})
        ScreenAction::isActive(name, context);
    EXPECT_EQ(context.asked, (std::vector<std::string>{"chest", ":x", "=y", "=b"}));
}

std::string rows(char fill, int32_t count = ScreenAction::kRows, size_t length = 256)
{
    std::string text;
    for (int32_t y = 0; y < count; ++y) {
        char key[16];
        std::snprintf(key, sizeof key, "d%02d", y);
        text += std::string(key) + " " + std::string(length, fill) + "\r\n";
    }
    return text;
}

std::string actionText(const std::string& name, const std::string& mask, int32_t order = 1)
{
    return "grid " + name + "\r\norder " + std::to_string(order) +
           "\r\nhelp.x 12\r\nhelp.y 34\r\ncolor.r 0.5\r\ncolor.g 0.25\r\ncolor.b 1\r\nflags 1\r\n" + mask;
}

bool parse(const std::string& text, KzSceneActionData& out)
{
    MemoryStream in;
    in.write(text.data(), int32_t(text.size()));
    in.setPosition(0);
    return readScreenActionText(in, "hall.txt", out);
}

TEST(ScreenActionText, ReadsScreensAndActionsKeepingTheFirstOfARepeatedName)
{
    test::LogCapture log;
    const std::string text = "screen zed\r\n" + actionText("b", rows('X')) + actionText("a", rows('.')) +
                             actionText("b", rows('.'), 7) + "screen alpha\r\n" + "screen zed\r\n" +
                             actionText("other", rows('.'));
    KzSceneActionData data;
    ASSERT_TRUE(parse(text, data));
    ASSERT_EQ(data.screens.size(), 2u);
    EXPECT_EQ(data.screens[0].name, "alpha");
    EXPECT_TRUE(data.screens[0].actions.empty());
    const ActionScreen& zed = data.screens[1];
    ASSERT_EQ(zed.actions.size(), 2u);
    EXPECT_EQ(zed.actions[0].name, "a");
    EXPECT_EQ(zed.actions[1].name, "b");
    EXPECT_EQ(zed.actions[1].order, 1);
    EXPECT_EQ(zed.actions[1].helpY, 34);
    EXPECT_EQ(zed.actions[1].colour[0], 0.5f);
    EXPECT_EQ(zed.actions[1].flags, 1u);
    EXPECT_TRUE(zed.actions[1].cell(255, 191));
}

// A long row uses its first 256 cells; a short one is reported and left as it was; another
// character, a missing row or a wrong key fails the text.
TEST(ScreenActionText, MaskRowsAreCheckedCellByCell)
{
    {
        test::LogCapture log;
        std::string mask = rows('.', 1) + "d01 " + std::string(256, 'X') + "?\r\n" + "d02 " +
                           std::string(255, 'X') + "\r\n" + rows('.').substr(rows('.', 3).size());
        KzSceneActionData data;
        ASSERT_TRUE(parse("screen s\r\n" + actionText("a", mask), data));
        const ScreenAction& a = data.screens[0].actions[0];
        EXPECT_TRUE(a.cell(255, 1));
        EXPECT_FALSE(a.cell(0, 2));
        EXPECT_TRUE(logged(log, "hall.txt] line "));
        EXPECT_TRUE(logged(log, "broken screen action image character. Expected line len 256, but found 255"));
    }
    const struct {
        const char* what;
        std::string mask;
        const char* message;
    } broken[] = {
        {"bad character", rows('.', 5) + "d05 " + std::string(20, '.') + "x" + std::string(235, '.') + "\r\n",
         "broken screen action image character. Expected [X] or [.], but found [78]"},
        {"missing row", rows('.', 191), "broken screen action image character. Expected data field [d191]"},
        {"wrong key", rows('.', 3) + "flags 0\r\n", "Expected [d03] field, but found [flags]."},
    };
    for (const auto& c : broken) {
        test::LogCapture log;
        KzSceneActionData data;
        EXPECT_FALSE(parse("screen s\r\n" + actionText("a", c.mask), data)) << c.what;
        EXPECT_TRUE(data.screens.empty()) << c.what;
        EXPECT_TRUE(logged(log, c.message)) << c.what;
    }
}

class ScreenActionTool : public ::testing::Test {
protected:
    test::LogCapture log;
    test::TempFolder folder;
};

// The tool expands rectangles to the 192 rows, reads the text with the engine's reader and
// writes the file with its writer.
TEST_F(ScreenActionTool, MakesFilesWithRectangles)
{
    test::writeText(folder, "hall.txt",
                    "# the hall\nscreen hall\ngrid door\norder 2\nhelp.x 1\nhelp.y 2\ncolor.r 1\ncolor.g 0\ncolor.b 0\n"
                    "flags 0\nrect 10 20 12 21\nrect 255 191 300 300\ngrid lamp\norder 0\nhelp.x 0\nhelp.y 0\n"
                    "color.r 0\ncolor.g 0\ncolor.b 0\nflags 0\n" +
                        rows('.'));
    ASSERT_EQ(test::runTool(folder, "qm-mkdata", "actions hall.txt hall.as"), 0) << test::readText(folder, "out.txt");
    const std::string bytes = test::readText(folder, "hall.as");
    MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    KzSceneActionData data;
    ASSERT_EQ(data.read(in), int32_t(bytes.size()));
    ASSERT_EQ(data.screens.size(), 1u);
    ASSERT_EQ(data.screens[0].actions.size(), 2u);
    const ScreenAction& door = data.screens[0].actions[0];
    int32_t set = 0;
    for (int32_t y = 0; y < ScreenAction::kRows; ++y)
        for (int32_t x = 0; x < ScreenAction::kColumns; ++x)
            set += door.cell(x, y);
    EXPECT_EQ(set, 7);
    EXPECT_TRUE(door.cell(12, 21));
    EXPECT_TRUE(door.cell(255, 191));

    test::writeText(folder, "bad.txt", "screen s\ngrid a\n");
    EXPECT_NE(test::runTool(folder, "qm-mkdata", "actions bad.txt bad.as"), 0);
}

// The program cannot save streams: the import fails at its last step and the destination is
// never created.
TEST_F(ScreenActionTool, ImportReadsTheTextButNeverWrites)
{
    test::writeText(folder, "hall.txt", "screen hall\n");
    const std::string destination = folder.native("hall.as");
    EXPECT_FALSE(SceneActionDataManager::importText(folder.native("hall.txt").c_str(), destination.c_str(), "hall"));
    EXPECT_TRUE(logged(log, "Stream save not possible in release exe"));
    EXPECT_TRUE(logged(log, "Failed while write actions to file [" + destination + "]"));
    EXPECT_FALSE(std::filesystem::exists(destination));

    test::writeText(folder, "bad.txt", "grid a\n");
    EXPECT_FALSE(SceneActionDataManager::importText(folder.native("bad.txt").c_str(), destination.c_str(), "hall"));
    EXPECT_TRUE(logged(log, "Can't import actions data [" + folder.native("bad.txt") + "]"));
    EXPECT_FALSE(SceneActionDataManager::importText(folder.native("none.txt").c_str(), destination.c_str(), "hall"));
    EXPECT_TRUE(logged(log, "Can't open actions source file [" + folder.native("none.txt") + "]"));
}

} // namespace
} // namespace qm
