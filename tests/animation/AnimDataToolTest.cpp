/*
 * Runs the command-line tools qm-mkdata and qm-pack on small texts and reads their output with the
 * engine's own classes, so that both sides must agree on format and limits. Each test writes its
 * input into the fixture's folder, runs a tool there and checks the exit code, with out.txt
 * supplying the tool's messages. For the animation test the order is make, pack, build the
 * database, then load by packaged name.
 */
#include "SceneDataFixture.h"
#include "animation/AnimCtrlRulesData.h"
#include "animation/AnimationDataManager.h"
#include "animation/AnimationSequence.h"
#include "core/stream/MemoryStream.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

class AnimDataToolTest : public test::SceneDataFixture {
protected:
    void write(const std::string& name, const std::string& text) { test::writeText(folder, name, text); }
    std::string read(const std::string& name) { return test::readText(folder, name); }
    int tool(const char* name, const std::string& arguments) { return test::runTool(folder, name, arguments); }
};

// An animation made by qm-mkdata and packed by qm-pack loads with its events, and sequences
// name it by its packaged name.
TEST_F(AnimDataToolTest, AnimationFromTheToolLoadsAndCompilesIntoSequences)
{
    // A key holds three numbers for translation, seven with rotation or ten with scale. The hand
    // track mixes the last two, and spine stands first although the tool will sort it after hand.
    write("wave.txt", "frames 3  # three keys\nloop\ntrack spine\n key 0 0 0\n key 0 1 0\n key 0 2 0\n"
                      "track hand\n key 1 0 0 0 0 0 1\n key 1 0 0 0 0 0.7071 0.7071 2 2 2\n"
                      "event 1 2 sound=whoosh  loud\n");
    ASSERT_EQ(tool("qm-mkdata", "anim wave.txt wave.ani4"), 0) << read("out.txt");
    // The two spaces inside the event text come out as one.
    EXPECT_EQ(read("wave.events"), "1..2 sound=whoosh loud\n");
    // Both entries share the name wave, and loading the animation later yields the events too.
    write("list.txt", ".ani4 - wave wave.ani4\n.events - wave wave.events\n");
    ASSERT_EQ(tool("qm-pack", "scene000.pak list.txt"), 0) << read("out.txt");
    ASSERT_TRUE(db.build());

    AnimationDataManager animations(context);
    ResourceEntry<KzAnimData>& wave = animations.findOrCreate("wave").entry();
    ASSERT_TRUE(wave.loadHeader(nullptr));
    const KzAnimData& data = *wave.data();
    EXPECT_EQ(data.frameCount, 3u);
    EXPECT_TRUE(data.loops());
    ASSERT_EQ(data.tracks.size(), 2u);
    EXPECT_EQ(data.tracks[0].boneName, "hand") << "tracks sorted by bone name";
    EXPECT_EQ(data.sample(1, 2).translation.y, 2.0f);
    const BoneTransform hand = data.sample(0, 1);
    EXPECT_EQ(hand.rotation.w, 0.7071f);
    EXPECT_EQ(hand.scale, (Vector3{2, 2, 2}));
    EXPECT_EQ(data.sample(0, 0).scale, (Vector3{1, 1, 1}));
    ASSERT_EQ(data.events.size(), 1u);
    EXPECT_EQ(data.events[0], (AnimationEvent{"sound=whoosh loud", 1, 2}));

    AnimationSequence sequence;
    ASSERT_TRUE(sequence.compile("[wave x2]", animationLookup(animations)));
    // Three frames of 0.04 seconds give 0.12; the x2 does not change the length.
    EXPECT_DOUBLE_EQ(sequence.items[0].length, 0.12);
    EXPECT_TRUE(sequence.items[0].flags & AnimationSequenceItem::LOOPS);
    EXPECT_FALSE(sequence.compile("[fly]", animationLookup(animations)));
    EXPECT_TRUE(logged("Animation stack compiler: Can't load animation [fly] data"));
}

TEST_F(AnimDataToolTest, ToolRefusesTextItCannotRead)
{
    // Each text breaks one rule, such as a key before any track or a fractional event frame. 1e39
    // overflows a float, whereas 1e30 fits one and falls to the bound instead.
    for (const char* text : {"track root\n key 0 0 0\n", "frames 0\n", "frames 2\nkey 1 2 3\n",
             "frames 2\ntrack root\n key 1 2\n", "frames 2\nevent 1.5 2 a=b\n",
             // keys the engine refuses: not finite, beyond what a float holds, beyond ±1e6
             "frames 2\ntrack root\n key nan 2 3\n", "frames 2\ntrack root\n key 1 inf 3\n",
             "frames 2\ntrack root\n key 1 2 1e39\n", "frames 2\ntrack root\n key 1 2 3 0 0 0 1 1e30 1 1\n",
             "frames 2\ntrack root\n key -2e6 2 3\n"}) {
        write("bad.txt", text);
        EXPECT_NE(tool("qm-mkdata", "anim bad.txt bad.ani4"), 0) << text;
    }
}

// A rules item marked "loop" carries the looping flag that makes its instance wrap (a walk
// that held its last frame would stop carrying the character); a speed may come before it.
TEST_F(AnimDataToolTest, RulesFromTheToolCarryTheLoopAndSpeedOfTheirItems)
{
    write("hero.txt", "name hero\nrule 0 * 0,1 * 0 *\nitem idle 26 0.2 100 loop\n"
                      "rule 0 * 2,3 * 0 *\nitem walk 26 0.2 100 1.5 loop\nitem stop 10 0.2 0.4 2\n");
    ASSERT_EQ(tool("qm-mkdata", "adb hero.txt hero.adb"), 0) << read("out.txt");
    const std::string bytes = read("hero.adb");
    MemoryStream in(bytes.data(), int32_t(bytes.size()));
    AnimCtrlRulesData rules;
    ASSERT_EQ(rules.read(in), int32_t(bytes.size()));
    // Both rules land in channel 0, in the order of the text.
    ASSERT_EQ(rules.channels[0].size(), 2u);
    const std::vector<AnimationSequenceItem>& idle = rules.channels[0][0].items;
    const std::vector<AnimationSequenceItem>& walk = rules.channels[0][1].items;
    ASSERT_EQ(idle.size(), 1u);
    ASSERT_EQ(walk.size(), 2u);
    // Comparing the whole word shows that loop sets no other flag; a speed left out reads as 1.
    EXPECT_EQ(idle[0].flags, uint32_t(AnimationSequenceItem::LOOPS));
    EXPECT_EQ(idle[0].speed, 1.0);
    EXPECT_EQ(walk[0].flags, uint32_t(AnimationSequenceItem::LOOPS));
    EXPECT_EQ(walk[0].speed, 1.5);
    // 26 frames of 0.04 seconds.
    EXPECT_DOUBLE_EQ(walk[0].length, 1.04);
    EXPECT_EQ(walk[1].flags, 0u);
    EXPECT_EQ(walk[1].speed, 2.0);

    // One optional speed and the word loop may follow the third number, so another word, a second
    // speed or trailing letters are refused. 1e400 is beyond even a double.
    for (const char* item : {"item walk 26 0.2 100 fast", "item walk 26 0.2 100 1 2", "item walk 26 0.2 100 1x",
                             "item walk 26 0.2 100 nan", "item walk 26 0.2 100 inf", "item walk 26 0.2 100 1e400",
                             // the engine refuses an item's value beyond ±1e6
                             "item walk 26 1e39 100", "item walk 26 0.2 1e7", "item walk 26 0.2 -2e6 loop",
                             "item walk 26 0.2 100 1e7"}) {
        write("bad.txt", std::string("rule 0 * * * * *\n") + item + "\n");
        EXPECT_NE(tool("qm-mkdata", "adb bad.txt bad.adb"), 0) << item;
        EXPECT_NE(read("out.txt").find("at line 2"), std::string::npos) << item << ": " << read("out.txt");
    }
}

} // namespace
} // namespace qm
