/*
 * Checks the steps from script variables to ambient sounds: parsing a sound's text into a spec,
 * choosing the zone whose floor is under the camera, and collecting the specs found at a variable
 * path. The start flag goes through collect by reference: it decides whether a timed sprite sound
 * begins at once, and it comes back cleared.
 */
#include <gtest/gtest.h>

#include "core/math/Random.h"
#include "scene/ambient/AmbientSoundSpec.h"
#include "scene/waypoint/KzPose_Volume.h"
#include "script/ScriptVariable.h"
#include "support/LogCapture.h"

namespace qm {
namespace {

TEST(AmbientSoundSpecTest, NamesAndDelaysParse)
{
    struct Case {
        const char* name;
        const char* delay;
        const char* sound;
        int32_t channel;
        bool timed;
    };
    // A leading # or a non-empty delay makes the sound timed. The prefix before the first colon
    // picks the channel: effect 0, voice 1, music 3, and 2 without a prefix. So #effect:door loses
    // its # first, then gives channel 0 and the name door.
    const Case cases[] = {
        {"rain_loop", "", "rain_loop", 2, false},
        {"#bird", "", "bird", 2, true},
        {"music:theme", "", "theme", 3, false},
        {"#effect:door", "", "door", 0, true},
        {"voice:music:x", "", "music:x", 1, false}, // the first channel ends the search
        {"wind", "3", "wind", 2, true},
    };
    for (const Case& c : cases) {
        const AmbientSoundSpec spec = AmbientSoundSpec::parse(c.name, nullptr, c.delay);
        EXPECT_EQ(spec.name, c.sound) << c.name;
        EXPECT_EQ(spec.channel, c.channel) << c.name;
        EXPECT_EQ(spec.timed, c.timed) << c.name;
    }
    EXPECT_EQ(AmbientSoundSpec::parse("wind", nullptr, "3").delay, 3.0f);
    // The delay is drawn between the two bounds, so it is tried repeatedly and checked as a range.
    for (int i = 0; i < 20; ++i) {
        const float d = AmbientSoundSpec::parse("wind", nullptr, "2;5").delay;
        EXPECT_GE(d, 2.0f);
        EXPECT_LE(d, 5.0f);
    }
    // Names are cut at 127 characters; the 200 given here lose 73.
    EXPECT_EQ(AmbientSoundSpec::parse(std::string(200, 'a'), nullptr, "").name.size(), 127u);
    // Bounds beyond the float range start the sound at once.
    for (const char* delay : {"1e39", "-1e39;1e39", "nan"}) {
        const AmbientSoundSpec spec = AmbientSoundSpec::parse("wind", nullptr, delay);
        EXPECT_EQ(spec.delay, 0.0f) << delay;
        EXPECT_TRUE(spec.timed) << delay;
    }
}

// A square volume of side 20 around (cx, 0, 0) whose floor lies at height floor.
std::unique_ptr<KzPose_Volume> square(float cx, float floor)
{
    auto v = std::make_unique<KzPose_Volume>();
    // The floor height goes into both the pose and the corners, so the two agree.
    v->pose.translation = {cx, floor, 0};
    v->points = {{cx - 10, floor, -10}, {cx + 10, floor, -10}, {cx + 10, floor, 10}, {cx - 10, floor, 10}};
    return v;
}

TEST(AmbientZonesTest, LowestFloorUnderTheCameraWins)
{
    const auto low = square(0, 0);
    const auto high = square(0, 0.5f);
    const auto same = square(0, 0.5f);
    const auto away = square(100, 0);
    // The entries hold plain pointers into the volumes above, which have to outlive the list. Both
    // halls share a floor and the text after the colon, so the answer is hall whichever of them
    // wins.
    const std::vector<AmbientZoneVolume> volumes = {
        {"sound:cellar", low.get()}, {"sound:hall", high.get()}, {"other:hall", same.get()}, {"sound:far", away.get()}};
    // The smallest height above a floor wins, and a camera slightly under a floor still counts. At
    // 0.3 the camera is 0.2 below the hall, which is too far, so the cellar 0.3 beneath it is
    // chosen.
    EXPECT_EQ(AmbientZones::zoneAt(volumes, 3, 1, 1), "hall");       // 0.5 above the hall, 1 above the cellar
    EXPECT_EQ(AmbientZones::zoneAt(volumes, 3, 0.45f, 1), "hall");   // -0.05 counts as standing in it
    EXPECT_EQ(AmbientZones::zoneAt(volumes, 3, 0.3f, 1), "cellar");  // below the hall's floor
    EXPECT_EQ(AmbientZones::zoneAt(volumes, 50, 1, 0), "default");   // in none
    const auto twin = square(0, 0.5f);
    const std::vector<AmbientZoneVolume> tie = {{"sound:first", high.get()}, {"sound:second", twin.get()}};
    EXPECT_EQ(AmbientZones::zoneAt(tie, 3, 1, 1), "second"); // the later volume wins a tie
}

class AmbientCollectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptVariable* zone = globals.createPath("sounds.ambient.3d.ambient_town.square");
        ScriptVariable& list = zone->addChild("default", SVT_ARRAY);
        // In an array the child's name is the sound's text and its value the delay.
        list.addChild("Birds", SVT_STRING).setString("2;5");
        list.addChild("music:Theme", SVT_STRING);
        list.addChild("crowd", SVT_STRING);
        // A false boolean named enabled> plus the sound's name switches that sound off.
        list.addChild("enabled>crowd", SVT_BOOLEAN).setBoolean(false);
        ScriptVariable* element = globals.createPath("sounds.ambient.sprite.ambient_town.board");
        // For a single variable the value is the sound's text, unlike in the array above.
        element->addChild("sign", SVT_STRING).setString("#creak");
    }
    ScriptVariable globals{"globals", SVT_ARRAY};
};

TEST_F(AmbientCollectTest, ArrayChildrenAreTheSoundsUnlessSwitchedOff)
{
    std::vector<AmbientSoundSpec> specs;
    bool start = true;
    AmbientZones::collect(specs, &globals, "sounds.ambient.3d.ambient_town.square.default", start);
    EXPECT_FALSE(start);
    // Of the four children two are left: crowd is switched off, and its switch is not a sound
    // itself. The names come out in lower case.
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(specs[0].name, "birds");
    EXPECT_TRUE(specs[0].timed);
    EXPECT_GE(specs[0].delay, 2.0f);
    EXPECT_EQ(specs[1].name, "theme");
    EXPECT_EQ(specs[1].channel, 3);
    EXPECT_FALSE(specs[1].timed);

    std::vector<AmbientSoundSpec> none;
    AmbientZones::collect(none, &globals, "sounds.ambient.3d.ambient_town.nowhere.default", start);
    EXPECT_TRUE(none.empty());
}

TEST_F(AmbientCollectTest, TimedSpriteSoundStartsOnlyWithTheStartFlag)
{
    std::vector<AmbientSoundSpec> specs;
    bool start = false;
    AmbientZones::collect(specs, &globals, "sounds.ambient.sprite.ambient_town.board.sign", start);
    ASSERT_EQ(specs.size(), 1u);
    // With start false the timed sound is still collected, but held back.
    EXPECT_TRUE(specs[0].held);
    specs.clear();
    start = true;
    AmbientZones::collect(specs, &globals, "sounds.ambient.sprite.ambient_town.board.sign", start);
    EXPECT_FALSE(specs[0].held);
    EXPECT_FALSE(start); // cleared, so the sound does not start again by itself
}

TEST(AmbientCollectWithoutGlobalsTest, MissingGlobalsAreReported)
{
    test::LogCapture log;
    std::vector<AmbientSoundSpec> specs;
    bool start = true;
    AmbientZones::collect(specs, nullptr, "sounds.x", start);
    EXPECT_TRUE(specs.empty());
    // The reported path has globals. in front, which the path passed in does not.
    EXPECT_EQ(log.texts().at(0), "\n\nCan't find script variable [globals.sounds.x]");
}

} // namespace
} // namespace qm
