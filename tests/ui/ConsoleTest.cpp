// The on-screen log: its 96 line items, what it shows of the log and in which colours.
#include "OverlayFixture.h"

#include "core/log/LogStoreHook.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <thread>
#include <utility>

namespace qm::test {
namespace {

struct ConsoleTest : OverlayFixture {
    void SetUp() override
    {
        OverlayFixture::SetUp();
        if (withFont)
            extraFiles = {bytes(".font4", "", "console", testFont())};
        ASSERT_TRUE(startOverlay({{"console", dds()}}));
        gui->setConsoleLog(&lines);
        console().createLines();
    }
    Console& console() { return gui->console(); }
    StillFrameDataItem* row(int32_t r, int32_t member) { return console().item(r, member); }
    void add(int32_t channel, int32_t severity, const char* text)
    {
        lines.add(channel, severity, text);
        tick(0.01);
    }

    Log lines;
    bool withFont = true;
};

// Without its font every line the console shows logs an error.
struct ConsoleWithoutFontTest : ConsoleTest {
    ConsoleWithoutFontTest() { withFont = false; }
};

TEST_F(ConsoleTest, LinesAreNinetySixInvisibleItemsInRows)
{
    EXPECT_EQ(overlay().count(), 96);
    for (int32_t i = 0; i < Console::kRows; ++i)
        for (int32_t j = 0; j < 2; ++j) {
            char name[32];
            std::snprintf(name, sizeof name, "console_%i_%i", i, j);
            StillFrameDataItem* line = item(name);
            ASSERT_NE(line, nullptr) << name;
            EXPECT_EQ(line, row(i, j));
            EXPECT_FALSE(line->visible);
            EXPECT_EQ(line->x, 10.0f);
            EXPECT_EQ(line->y, float(700 - 16 * i));
            EXPECT_EQ(line->width, 1000.0f);
            EXPECT_EQ(line->order, j == 0 ? 1001 : 1000);
            EXPECT_EQ(line->particleOrder, line->order + 1);
        }
    console().deleteLines();
    EXPECT_EQ(overlay().count(), 0);
    EXPECT_EQ(row(0, 0), nullptr);
}

TEST_F(ConsoleTest, RecordsReadWhileDisabledOrFilteredAreNeverShown)
{
    add(LOG_GENERAL, LOG_INFORMATION, "early");
    console().enabled = true;
    tick(0.01);
    EXPECT_FALSE(row(0, 0)->showsText());
    console().errorsOnly = true;
    add(LOG_GENERAL, LOG_WARNING, "warned");
    EXPECT_FALSE(row(0, 0)->showsText());
    add(LOG_GENERAL, LOG_SEVERITY_ERROR, "failed");
    EXPECT_TRUE(row(0, 0)->showsText());
    EXPECT_EQ(row(0, 0)->text(), "failed");
    EXPECT_TRUE(row(0, 0)->visible);
}

TEST_F(ConsoleTest, NewestLineIsLowestWithItsColourAndShadow)
{
    console().enabled = true;
    struct Case {
        int32_t channel, severity;
        float r, g, b;
    };
    for (const Case& c : {Case{LOG_SCRIPT, LOG_SEVERITY_ERROR, 1, 0.3f, 0}, Case{LOG_SCRIPT, LOG_WARNING, 0, 1, 0},
                          Case{LOG_GENERAL, LOG_SEVERITY_ERROR, 1, 0, 0}, Case{LOG_RESOURCE, LOG_SYSTEM_ERROR, 1, 0, 1},
                          Case{LOG_GENERAL, LOG_WARNING, 1, 1, 0}, Case{LOG_SYSTEM, LOG_INFORMATION, 1, 1, 1}}) {
        add(c.channel, c.severity, "line");
        const StillFrameDataItem* text = row(0, 0);
        EXPECT_EQ((std::array<float, 4>{text->color.r, text->color.g, text->color.b, text->color.a}),
                  (std::array<float, 4>{c.r, c.g, c.b, 1}))
            << c.channel << "/" << c.severity;
        const StillFrameDataItem* shadow = row(0, 1);
        EXPECT_EQ((std::array<float, 3>{shadow->color.r, shadow->color.g, shadow->color.b}),
                  (std::array<float, 3>{0, 0, 0}));
    }
    add(LOG_GENERAL, LOG_INFORMATION, "older");
    add(LOG_GENERAL, LOG_INFORMATION, "newest");
    EXPECT_EQ(row(0, 0)->text(), "newest");
    EXPECT_EQ(row(1, 0)->text(), "older");
    EXPECT_EQ((std::array<float, 2>{row(0, 0)->x, row(0, 0)->y}), (std::array<float, 2>{10, 700}));
    EXPECT_EQ((std::array<float, 2>{row(0, 1)->x, row(0, 1)->y}), (std::array<float, 2>{12, 702}));
    EXPECT_EQ((std::array<float, 2>{row(1, 1)->x, row(1, 1)->y}), (std::array<float, 2>{12, 686}));
}

// The log keeps only its newest records: the console goes on with the lines logged after
// those it showed, whatever the log dropped in between.
TEST_F(ConsoleTest, ShowsTheNewestLinesOfALogThatDropsItsOldest)
{
    console().enabled = true;
    lines.limitRecords(4);
    for (int i = 0; i < 10; ++i) {
        const std::string text = "line " + std::to_string(i);
        add(LOG_GENERAL, LOG_INFORMATION, text.c_str());
        EXPECT_EQ(row(0, 0)->text(), text);
    }
    // Several logged between two frames: the newest is lowest.
    for (int i = 10; i < 13; ++i)
        lines.add(LOG_GENERAL, LOG_INFORMATION, ("line " + std::to_string(i)).c_str());
    tick(0.01);
    EXPECT_EQ(row(0, 0)->text(), "line 12");
    EXPECT_EQ(row(1, 0)->text(), "line 11");
}

// What showing a line logs is passed over, or the console would log again at every frame; a
// line another thread (the sound streaming) logs meanwhile is shown at the next frame.
TEST_F(ConsoleWithoutFontTest, ShowsWhatOtherThreadsLogWhileItShowsALineButNotWhatShowingLogs)
{
    Log& before = Log::current();
    Log::setCurrent(&lines); // the console's own errors go to the log it shows
    console().enabled = true;
    lines.add(LOG_GENERAL, LOG_INFORMATION, "shown");
    // As the console logs that its font is missing while it shows "shown", the streaming
    // thread logs a line.
    bool interleaved = false;
    setLogBeforeStoreHook([&](const char* text) {
        if (std::string(text) == "Can`t find font [console]" && !std::exchange(interleaved, true))
            std::thread([this] { lines.add(LOG_GENERAL, LOG_WARNING, "streamed"); }).join();
    });
    tick(0.01);
    EXPECT_TRUE(interleaved);
    tick(0.01);
    tick(0.01);
    setLogBeforeStoreHook({});
    Log::setCurrent(&before);
    std::vector<std::string> shown;
    for (int32_t r = Console::kRows - 1; r >= 0; --r)
        if (!row(r, 0)->text().empty())
            shown.push_back(row(r, 0)->text());
    EXPECT_EQ(shown, (std::vector<std::string>{"shown", "streamed"}));
    bool fontMissing = false;
    for (const LogRecord& record : lines.records())
        fontMissing = fontMissing || record.text == "Can`t find font [console]";
    EXPECT_TRUE(fontMissing);
}

} // namespace
} // namespace qm::test
