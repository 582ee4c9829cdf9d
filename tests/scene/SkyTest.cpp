/*
 * Tests the sky table as a binary file of 16 entries, as text source parsed into the same entries,
 * and through the Sky object that picks one entry and feeds it to the renderer. An entry's index
 * is time of day times 4 plus weather, and many of the expected values rest on that rule. The
 * fixture tests go through built files and the data manager, while the bounds and source tests
 * call the reader and the parser directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "SceneDataFixture.h"
#include "SceneTestBytes.h"
#include "SpoiledFloats.h"
#include "support/LogCapture.h"
#include "core/time/FrameTimeStep.h"
#include "scene/SkyDataManager.h"
#include "scene/sky/Sky.h"
#include "scene/sky/SkyBounds.h"
#include "scene/sky/SkySource.h"

namespace qm {
namespace {

using test::Bytes;

// A ".sky" file: 16 entries of 23 floats, entry i's first value set to i.
Bytes skyFile()
{
    // The numbered first value tells a test which entry was picked. The other 22 values keep the
    // SkyEntry defaults.
    Bytes b;
    for (int i = 0; i < 16; ++i) {
        SkyEntry entry;
        entry[SkyEntry::DEPH] = float(i);
        for (float v : entry.values)
            b.f32(v);
    }
    return b;
}

class SkyTest : public test::SceneDataFixture {
protected:
    void TearDown() override
    {
        // The tuning pointer is static and would outlive the array held by this fixture, so it is
        // cleared before the fixture goes away.
        Sky::setRenderTuning(nullptr);
        SceneDataFixture::TearDown();
    }
    SkyDataManager skies{db, context};
    float tuning[Sky::kRenderTuningCount] = {};
};

TEST_F(SkyTest, UpdateHandsTheCurrentEntryToTheRenderTuning)
{
    Bytes cut = skyFile();
    // One byte short of 1472, so the last float of entry 15 is incomplete and the sky must not
    // load.
    cut.data.pop_back();
    ASSERT_TRUE(build({file(".sky", "plain", skyFile().data), file(".sky", "cut", cut.data)}));
    ASSERT_EQ(skyFile().data.size(), 1472u);
    Sky::setRenderTuning(tuning);
    Sky sky(skies.findOrCreate("plain"));
    FrameTimeStep step;
    // With the default clouds speed of 0.01, a step of 2 moves the U phase by 0.02; the V phase
    // comes out at a tenth of that.
    step.world.step = 2.0;
    ASSERT_TRUE(sky.update(step));
    // Day, clear: entry 4.
    EXPECT_EQ(tuning[0], 4.0f);
    EXPECT_EQ(tuning[1], 6.0f);
    EXPECT_EQ(tuning[2], 50.0f);
    EXPECT_EQ(tuning[3], 0.5f);
    EXPECT_FLOAT_EQ(tuning[4], 0.4f);
    EXPECT_FLOAT_EQ(tuning[6], 0.9f);
    // The tuning array is not a straight copy of the entry: the fog times 100 and 1500 sit at 7
    // and 8 here, but at 10 and 11 in the file, after the horizon values.
    EXPECT_EQ(tuning[7], 100.0f);
    EXPECT_EQ(tuning[8], 1500.0f);
    EXPECT_FLOAT_EQ(tuning[11], 0.85f);
    EXPECT_FLOAT_EQ(sky.cloudPhaseU, 0.02f);
    EXPECT_FLOAT_EQ(sky.cloudPhaseV, 0.002f);

    sky.timeOfDay = 3;
    sky.weather = 2;
    ASSERT_TRUE(sky.update(step));
    EXPECT_EQ(tuning[0], 14.0f);
    sky.timeOfDay = 99; // set by a script: the last entry, never one outside the table
    sky.weather = 0xFFFFFFFF;
    ASSERT_TRUE(sky.update(step));
    EXPECT_EQ(tuning[0], 15.0f);

    Sky broken(skies.findOrCreate("cut"));
    EXPECT_FALSE(broken.update(step));
    EXPECT_TRUE(logged("Can't load sky [cut] data"));
    Sky missing(skies.findOrCreate("missing"));
    EXPECT_FALSE(missing.update(step));
}

// push registers the sky with its record as well as pushing it, so a second push without a pop
// fails at the registration.
TEST_F(SkyTest, PushPopAndTheSaveRecord)
{
    ASSERT_TRUE(build({file(".sky", "plain", skyFile().data)}));
    ResourceRecord<KzSkyDataInstance>& record = skies.findOrCreate("plain");
    Sky sky(record);
    EXPECT_TRUE(sky.push());
    EXPECT_EQ(sky.flags, Sky::FLAG_REGISTERED | Sky::FLAG_PUSHED);
    EXPECT_FALSE(sky.push());
    EXPECT_TRUE(logged("Can't register sky [plain]"));
    sky.cloudPhaseU = 1.5f;
    sky.weather = 3;
    sky.timeOfDay = 0;
    sky.cloudPhaseV = 0.25f;
    MemoryStream saved;
    EXPECT_EQ(sky.write(saved), 20);
    Bytes stored; // phase u, phase v, flags, weather, time of day
    stored.f32(1.5f).f32(0.25f).u32(Sky::FLAG_REGISTERED | Sky::FLAG_PUSHED).u32(3).u32(0);
    EXPECT_EQ(test::bytesOf(saved), stored.data);
    EXPECT_TRUE(sky.pop());
    EXPECT_FALSE(sky.pop());
    EXPECT_TRUE(logged("Can't pop sky [plain]"));

    {
        // Destroyed while still pushed: the destructor logs both steps that were left out and
        // takes the sky off the record, so that a later push on the same record can succeed.
        Sky leftPushed(record);
        ASSERT_TRUE(leftPushed.push());
    }
    EXPECT_TRUE(logged("Deallocate scene sky before destructor call"));
    EXPECT_TRUE(logged("Unregister scene sky before destructor call"));
    EXPECT_TRUE(sky.push()); // the record forgot the destroyed sky
    EXPECT_TRUE(sky.pop());

    saved.setPosition(0);
    Sky restored(record);
    EXPECT_EQ(restored.read(saved), 20);
    EXPECT_EQ(restored.flags, 0u); // never registered or pushed after a load
    EXPECT_EQ(restored.cloudPhaseU, 1.5f);
    EXPECT_EQ(restored.weather, 3u);
    EXPECT_EQ(restored.timeOfDay, 0u);

    Bytes outside; // weather and time of day beyond the table stay inside it
    // Flags 6, weather 9, time of day 0xFFFFFFFF. The last counts as a large unsigned number and
    // ends at 3, not as -1 ending at 0.
    outside.f32(0).f32(0).u32(6).u32(9).u32(0xFFFFFFFF);
    MemoryStream in = outside.stream();
    EXPECT_EQ(restored.read(in), 20);
    EXPECT_EQ(restored.weather, 3u);
    EXPECT_EQ(restored.timeOfDay, 3u);
}

TEST_F(SkyTest, TheFileIsSixteenEntriesOfTheDefaults)
{
    // Defaults in file order: deph, bloom, horizon, fog time, sky fog, sky, stars, clouds, speed.
    Bytes entry;
    for (float v : {0.5f, 6.0f, 50.0f, 0.5f, 0.4f, 1.0f, 0.9f, 0.85f, 0.85f, 0.85f, 100.0f, 1500.0f, 0.002f, 1.0f,
                    1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.01f})
        entry.f32(v);
    Bytes file;
    for (int i = 0; i < 16; ++i)
        file.append(entry);
    MemoryStream written;
    EXPECT_EQ(KzSkyDataInstance().write(written), 1472);
    EXPECT_EQ(test::bytesOf(written), file.data);
    EXPECT_EQ(skies.sourceFolder(), 81 - 39);
}

// compile returns false for a valid source as well as for a missing one, so the result alone does
// not tell a parse error from the refused save.
TEST_F(SkyTest, CompilingParsesButWritesNothing)
{
    ASSERT_TRUE(build({}));
    std::ofstream(folder.native() + "/kept.sky") << "old";
    EXPECT_FALSE(skies.compile(folder.engine("missing.txt").c_str(), folder.engine("kept.sky").c_str(), "sky", 0, 0));
    std::ofstream(folder.native() + "/sky.txt") << "[day]\n(clear)\nskycolor 128 128 255\n";
    const std::string output = folder.engine("out.sky");
    EXPECT_FALSE(skies.compile(folder.engine("sky.txt").c_str(), output.c_str(), "sky", 0, 0));
    EXPECT_TRUE(logged("Stream save not possible in release exe"));
    // The save has to be refused before the output is opened for writing, since opening it would
    // create out.sky or empty kept.sky.
    EXPECT_FALSE(std::ifstream(folder.native() + "/out.sky").good());
    // An existing output is never truncated.
    EXPECT_FALSE(skies.compile(folder.engine("sky.txt").c_str(), folder.engine("kept.sky").c_str(), "sky", 0, 0));
    std::string kept;
    std::getline(std::ifstream(folder.native() + "/kept.sky"), kept);
    EXPECT_EQ(kept, "old");
}

// Each of the 368 values spoiled in turn refuses the sky with the value's key, weather and
// time of day; values at their bounds load.
TEST(SkyBoundsTest, EveryValueIsCheckedWhenTheFileIsRead)
{
    static constexpr const char* kTimes[4] = {"morning", "day", "evening", "nighttime"};
    static constexpr const char* kWeathers[4] = {"clear", "clouds", "rain", "fog"};
    const Bytes file = skyFile();
    for (int32_t entry = 0; entry < KzSkyDataInstance::kEntryCount; ++entry) {
        for (int32_t value = 0; value < SkyEntry::COUNT; ++value) {
            // Entries follow one another with no header: value 2 of entry 5 lies at (5 * 23 + 2) *
            // 4 = 468.
            const size_t offset = size_t(entry * SkyEntry::COUNT + value) * 4;
            for (float bad : test::kSpoilers) {
                const std::vector<uint8_t> bytes = test::spoiled(file.data, offset, bad);
                MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
                test::LogCapture log;
                std::unique_ptr<KzSkyDataInstance> sky;
                ASSERT_EQ(KzSkyDataInstance::readFromStream("room", stream, sky), -1) << entry << ":" << value;
                EXPECT_EQ(sky, nullptr);
                // Weather runs fastest: entry 14 has 14 % 4 = 2, rain, and 14 / 4 = 3, nighttime.
                const std::string message = std::string("Sky [room]: ") + skyValueKey(value) + " out of range (" +
                                            kWeathers[entry % 4] + ":" + kTimes[entry / 4] + ")";
                EXPECT_THAT(log.texts(), testing::ElementsAre(message, "Can't load sky [room] data"));
            }
        }
    }
    // The bounds themselves are accepted, and they differ by key: clouds speed may be as low as
    // -10, while a sky colour of -0.01 is already refused.
    const struct {
        int32_t value;
        float v;
        bool kept;
    } bounds[] = {
        {SkyEntry::CLOUDS_SPEED, 10.0f, true},  {SkyEntry::CLOUDS_SPEED, -10.0f, true},
        {SkyEntry::CLOUDS_SPEED, 10.5f, false}, {SkyEntry::SKY_COLOR, 10.0f, true},
        {SkyEntry::SKY_COLOR, -0.01f, false},   {SkyEntry::FOG_TIME + 1, 100000.0f, true},
        {SkyEntry::FOG_TIME + 1, 200000.0f, false},
    };
    for (const auto& b : bounds) {
        const std::vector<uint8_t> bytes = test::spoiled(file.data, size_t(5 * SkyEntry::COUNT + b.value) * 4, b.v);
        MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
        test::LogCapture log;
        std::unique_ptr<KzSkyDataInstance> sky;
        EXPECT_EQ(KzSkyDataInstance::readFromStream("room", stream, sky) >= 0, b.kept) << b.value << " = " << b.v;
    }
}

// The source refuses a value out of range with its line, a number too large for a float too.
TEST(SkySourceTest, AValueOutOfRangeIsRefusedWithItsLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[day]\n(clouds)\ncloudsspeed 1e39\n", "line 3: cloudsspeed out of range"},
        {"[day]\n(clouds)\n\ncloudsspeed 20\n", "line 4: cloudsspeed out of range"},
        {"[day]\n(clear)\nfogtime 1, 1e30\n", "line 3: fogtime out of range"},
        {"[nighttime]\n(fog)\nskycolor 255 9999 0\n", "line 3: skycolor out of range"},
        {"[day]\n(clouds)\ncloudsspeed 0.02\n", ""},
    };
    for (const auto& [text, expected] : cases) {
        test::LogCapture log;
        KzSkyDataInstance sky;
        std::string error;
        EXPECT_EQ(parseSkySource(text, "test", sky, error), *expected == 0) << text;
        EXPECT_EQ(error, expected) << text;
    }
}

TEST(SkySourceTest, NumbersAreReadAsTheSettingsTextReadsThem)
{
    test::LogCapture log;
    KzSkyDataInstance sky;
    std::string error;
    parseSkySource("[DAY]\r\n(Clear)\r\nskycolor 128 128 255\r\ncloudsspeed 0.02\r\ndeph 0.5, 6, 50, 0.5\r\n"
                   "skyfog0.5\r\n"
                   "[evening]\r\n(clear)\r\nstarscolor -5 .5 1.5\r\ndeph 0.5,6,50,0.5\r\nfogtime 7\r\n",
                   "test", sky, error);
    EXPECT_EQ(error, "");
    // The section [day] with (clear) is entry 1 * 4 + 0 = 4. Colours are scaled by about 1/255, so
    // 255 becomes 1, while deph and clouds speed are stored as written.
    const SkyEntry& day = sky.entries[4];
    EXPECT_FLOAT_EQ(day[SkyEntry::SKY_COLOR], 128 * 0.003921569f);
    EXPECT_FLOAT_EQ(day[SkyEntry::SKY_COLOR + 2], 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(day[SkyEntry::CLOUDS_SPEED], 0.02f);
    EXPECT_FLOAT_EQ(day[SkyEntry::DEPH + 2], 50.0f);
    EXPECT_FLOAT_EQ(day[SkyEntry::DEPH + 3], 0.5f);
    // skyfog0.5 loses its 0, and the .5 that remains reads as 5.
    EXPECT_FLOAT_EQ(day[SkyEntry::SKY_FOG], 5.0f); // the first character after the key is lost

    const SkyEntry& evening = sky.entries[8];
    // Neither a minus sign nor a leading point counts, so -5 and .5 both give 5 before scaling.
    EXPECT_FLOAT_EQ(evening[SkyEntry::STARS_COLOR], 5 * 0.003921569f);
    EXPECT_FLOAT_EQ(evening[SkyEntry::STARS_COLOR + 1], 5 * 0.003921569f);
    EXPECT_FLOAT_EQ(evening[SkyEntry::STARS_COLOR + 2], 1.5f * 0.003921569f);
    // With no space after a comma, the next digit is lost instead: in 0.5,6,50,0.5 the 6
    // disappears, 50 becomes the second number, and the last 0.5 shrinks to .5 and reads as 5.
    EXPECT_FLOAT_EQ(evening[SkyEntry::DEPH], 0.5f);
    EXPECT_FLOAT_EQ(evening[SkyEntry::DEPH + 1], 50.0f);
    EXPECT_FLOAT_EQ(evening[SkyEntry::DEPH + 2], 5.0f);
    EXPECT_FLOAT_EQ(evening[SkyEntry::FOG_TIME], 7.0f);
    // The missing second argument is stored as 0 and does not keep the default of 1500; this is
    // logged but leaves error empty.
    EXPECT_FLOAT_EQ(evening[SkyEntry::FOG_TIME + 1], 0.0f);
    EXPECT_THAT(log.texts(), ::testing::Contains("Sky [test]: Expected 2 arg for [fogtime] (clear:evening)"));
    // Entries whose sections are missing keep their defaults... unless a later section holds the key.
    EXPECT_FLOAT_EQ(sky.entries[15][SkyEntry::CLOUDS_SPEED], 0.01f);
}

} // namespace
} // namespace qm
