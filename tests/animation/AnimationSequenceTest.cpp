/*
 * Checks the text language of animation sequences, its error reports and its binary form.
 * compile() reads elements of the shape period[start name length,speed], asks the lookup for frame
 * count and looping, and makes one item per element. Error messages are compared word for word
 * with the captured log. load() checks values again, because a stream does not pass through the
 * compiler.
 */
#include "support/Bytes.h"
#include "Logged.h"
#include "animation/AnimationSequence.h"
#include "animation/SequenceLexer.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace qm {
namespace {

using Item = AnimationSequenceItem;

// walk: 26 looping frames; door: 50 frames; still: no frames.
const AnimationLookup kLookup = [](const std::string& name) -> std::optional<AnimationFacts> {
    // An unknown name gives nullopt, which the compiler reports as a load error. still is known
    // but has no length, which fails without a message.
    static const std::map<std::string, AnimationFacts> known = {
        {"walk", {26, true}}, {"door", {50, false}}, {"still", {0, false}}};
    const auto found = known.find(name);
    return found == known.end() ? std::nullopt : std::optional<AnimationFacts>(found->second);
};

TEST(AnimationSequenceTest, ElementsCompileToItems)
{
    // The values after an item's name are the length of one play in seconds, the blending period,
    // the start, how long to play, and the speed. With COUNT_PLAYS the fourth is a number of
    // plays, otherwise seconds.
    struct Case { const char* text; Item item; };
    const double walk = 26 * 0.04;
    // Parts left out become period 1, start 0, one play and speed 1. In 0.5[x0.25walk x3,2] the x
    // before 0.25 sets START_FRACTION, x3 asks for three plays and 2 is the speed. In [-door 2]
    // the minus sets REVERSE, and the plain 2 means seconds, so COUNT_PLAYS is off.
    const Case cases[] = {
        {"[walk]", {Item::COUNT_PLAYS | Item::LOOPS, "walk", walk, 1.0, 0.0, 1.0, 1.0}},
        {"0[walk]", {Item::COUNT_PLAYS | Item::LOOPS, "walk", walk, 0.0, 0.0, 1.0, 1.0}},
        {"0.5[x0.25walk x3,2]",
            {Item::START_FRACTION | Item::COUNT_PLAYS | Item::LOOPS, "walk", walk, 0.5, 0.25, 3.0, 2.0}},
        {"[walk,2]", {Item::COUNT_PLAYS | Item::LOOPS, "walk", walk, 1.0, 0.0, 1.0, 2.0}},
        {"[-door 2]", {Item::REVERSE, "door", 2.0, 1.0, 0.0, 2.0, 1.0}},
        {" \r\n 2 [ 1.5 door x2 , 0.5 ] ", {Item::COUNT_PLAYS, "door", 2.0, 2.0, 1.5, 2.0, 0.5}},
    };
    for (const Case& c : cases) {
        AnimationSequence sequence;
        ASSERT_TRUE(sequence.compile(c.text, kLookup)) << c.text;
        ASSERT_EQ(sequence.items.size(), 1u) << c.text;
        EXPECT_EQ(sequence.items[0], c.item) << c.text;
        EXPECT_EQ(sequence.flags, 0u);
    }
    AnimationSequence sequence;
    // The & stands before the second element but sets a flag on the whole sequence.
    ASSERT_TRUE(sequence.compile("[walk]&0.3[door]", kLookup));
    EXPECT_EQ(sequence.flags, AnimationSequence::BACKGROUND);
    ASSERT_EQ(sequence.items.size(), 2u);
    // 0.3 read as a float and widened is about 0.300000012, so a comparison with the double 0.3
    // would fail.
    EXPECT_EQ(sequence.items[1].period, double(0.3f)) << "numbers are read as floats";
    EXPECT_EQ(sequence.items[0].duration(), walk);
    EXPECT_EQ(sequence.items[1].duration(), 2.0);
}

// Each error is logged with the whole text and a caret under the place it was found.
TEST(AnimationSequenceTest, ErrorsAreLoggedWithTheTextAndACaret)
{
    // The caret's column is where reading stood when the error came up, which can be past the
    // culprit: [walk,0] is marked at index 7, the closing bracket, and [fly] at index 5, behind
    // the whole text, because its data is looked up after the element is read.
    struct Case { const char* text; const char* message; const char* caret; };
    const Case cases[] = {
        {"x0.5[walk]", "[x] prefix not supported for blending period", "    ^"},
        {"[walk,x2]", "[x] prefix not supported for animation speed", "        ^"},
        {"[walk,0]", "speed value must be more than 0", "       ^"},
        {"[fly]", "Animation stack compiler: Can't load animation [fly] data", "     ^"},
        {"1 walk]", "Expected symbol '['", "  ^"},
        {"[walk x2 x]", "Expected symbol ']'", "         ^"},
        {"[", "Unexpected EOL at: Await for text", " ^"},
        {"[walk", "Unexpected EOL : Await for text end", "     ^"},
        {"[walk  ", "Unexpected EOL", "       ^"},
        {"[walk,", "Unexpected EOL: Await for float", "      ^"},
        {"[walk 2", "Unexpected EOL: Await for float end", "       ^"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps earlier messages out, so the three texts must be
        // everything that was logged.
        test::LogCapture log;
        AnimationSequence sequence;
        EXPECT_FALSE(sequence.compile(c.text, kLookup)) << c.text;
        EXPECT_EQ(log.texts(), (std::vector<std::string>{c.message, c.text, c.caret})) << c.text;
        EXPECT_TRUE(sequence.items.empty());
    }
    // 1 followed by 40 zeros is 1e40, above the float limit of about 3.4e38. The text before the
    // closing bracket has 7 + 40 = 47 characters, which is the caret's column.
    const std::string huge = "[walk,1" + std::string(40, '0') + "]";
    test::LogCapture log;
    AnimationSequence sequence;
    EXPECT_FALSE(sequence.compile(huge, kLookup)) << "a float cannot hold it";
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Number out of range", huge, std::string(47, ' ') + "^"}));
}

TEST(AnimationSequenceTest, FailuresWithoutTheCaretReport)
{
    struct Case { const char* text; std::vector<std::string> texts; };
    // Blank text counts as empty. A lone & and an animation without frames fail silently, so there
    // the return value is the sole sign of failure.
    const Case cases[] = {
        {"", {"Expected animation sequence, but found empty string"}},
        {" \r\n", {"Expected animation sequence, but found empty string"}},
        {"&", {}},
        {"[still]", {}},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        AnimationSequence sequence;
        EXPECT_FALSE(sequence.compile(c.text, kLookup)) << c.text;
        EXPECT_EQ(log.texts(), c.texts) << c.text;
    }
    test::LogCapture log;
    AnimationSequence sequence;
    // A failed compile does not undo earlier elements: walk and door remain, so a filled item list
    // is no sign of success.
    EXPECT_FALSE(sequence.compile("[walk] [door] [fly]", kLookup));
    EXPECT_EQ(sequence.items.size(), 2u) << "items before the error stay";
}

TEST(AnimationSequenceTest, LexerHelpers)
{
    // The result is the index of the next character that is not blank, or -1 at the end. A start
    // of -1 is passed through, so the result of a failed step can be fed in unchecked.
    EXPECT_EQ(skipBlanks(" \r\n a", 0), 4);
    EXPECT_EQ(skipBlanks("a  ", 1), -1);
    EXPECT_EQ(skipBlanks("a", -1), -1);
    EXPECT_EQ(expectSymbol("  [", 0, '[', true), 2);
    EXPECT_EQ(expectSymbol("  ", 0, '[', true), -1);
    // An x begins a number only with a digit behind it, and a number has to begin with a digit, so
    // .5 is not one.
    EXPECT_TRUE(startsNumber("x1", 0));
    EXPECT_TRUE(startsNumber("7", 0));
    EXPECT_FALSE(startsNumber("x", 0));
    EXPECT_FALSE(startsNumber(".5", 0));
    EXPECT_FALSE(startsNumber("1", 1));
    // Started this late so that nothing from the calls above is in it.
    test::LogCapture log;
    EXPECT_EQ(expectSymbol("a", 0, '[', true), -1);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Expected symbol '['"});
}

// The item's table of offsets: flags 0, name 4, padding 132, then five f64 from 136.
TEST(AnimationSequenceTest, StreamFormIsTheGoldenLayout)
{
    test::Bytes golden;
    golden.u32(AnimationSequence::BACKGROUND).u32(2);
    // An item takes 4 + 128 + 4 + 5 * 8 = 176 bytes. With 8 bytes for the sequence's flags and
    // item count, the whole record is 360 bytes.
    golden.u32(3).field("walk", 128).zeros(4).f64(1.04).f64(0.5).f64(0.25).f64(3.0).f64(2.0);
    golden.u32(4).field("door", 128).zeros(4).f64(2.0).f64(1.0).f64(0.0).f64(2.0).f64(1.0);
    ASSERT_EQ(golden.size(), 8u + 2 * Item::kBytes);

    AnimationSequence sequence;
    sequence.items.push_back({}); // load empties first
    MemoryStream in(static_cast<const void*>(golden.data.data()), int32_t(golden.size()));
    ASSERT_EQ(sequence.load(in), int32_t(golden.size()));
    ASSERT_EQ(sequence.items.size(), 2u);
    EXPECT_EQ(sequence.items[0], (Item{3, "walk", 1.04, 0.5, 0.25, 3.0, 2.0}));
    EXPECT_EQ(sequence.items[1].flags, uint32_t(Item::REVERSE));

    MemoryStream out(true);
    ASSERT_EQ(sequence.save(out), int32_t(golden.size()));
    EXPECT_EQ(std::memcmp(out.data(), golden.data.data(), golden.size()), 0);

    AnimationSequence copy;
    copy.copyItems(sequence);
    EXPECT_EQ(copy.items, sequence.items);
}

// Loaded items are held to what the compiler makes: the layers divide by speed and length.
TEST(AnimationSequenceTest, LoadRefusesItemsTheCompilerCouldNotMake)
{
    const double nan = std::nan("");
    // In order: speed 0, length 0, a period that is not a number, an infinite start, an empty
    // name, and a play count that is not a number.
    const Item bad[] = {{2, "walk", 1.0, 1.0, 0.0, 1.0, 0.0}, {2, "walk", 0.0, 1.0, 0.0, 1.0, 1.0},
        {2, "walk", 1.0, nan, 0.0, 1.0, 1.0}, {2, "walk", 1.0, 1.0, std::numeric_limits<double>::infinity(), 1.0, 1.0},
        {2, "", 1.0, 1.0, 0.0, 1.0, 1.0}, {2, "walk", 1.0, 1.0, 0.0, nan, 1.0}};
    for (const Item& item : bad) {
        test::LogCapture log;
        AnimationSequence sequence;
        sequence.items.push_back(item);
        MemoryStream stream(true);
        // save() writes such items without complaint, so refusing them is up to load().
        ASSERT_GT(sequence.save(stream), 0);
        stream.setPosition(0);
        EXPECT_LT(sequence.load(stream), 0) << item.speed << " " << item.length;
        // Unlike a failed compile(), a failed load() leaves no items behind.
        EXPECT_TRUE(sequence.items.empty());
    }
    test::Bytes truncated;
    // The count says three items while the bytes hold one.
    truncated.u32(0).u32(3).zeros(Item::kBytes);
    MemoryStream in(static_cast<const void*>(truncated.data.data()), int32_t(truncated.size()));
    AnimationSequence sequence;
    EXPECT_LT(sequence.load(in), 0);
}

} // namespace
} // namespace qm
