// Dialog command payloads: the factory, the three kinds' stream forms and copies, and the
// command copy the player makes of a phrase.
#include "game/DialogCommand.h"
#include "game/KzDialogCommandDataAnimation.h"
#include "game/KzDialogCommandDataCamera.h"
#include "game/KzDialogCommandDataString.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

// Looks for a whole text, not a part of one, so expected messages must match to the letter.
bool has(const test::LogCapture& log, const std::string& text)
{
    const std::vector<std::string> texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A failed write is reported but doesn't stop the test; the bytes that reached the stream are
// still returned.
std::vector<uint8_t> writtenBy(const KzDialogCommandData& data)
{
    MemoryStream out;
    EXPECT_GE(data.write(out), 0);
    return test::streamBytes(out);
}

// The animation lookup for these tests: it knows one name, and the empty answer stands for an
// unknown animation.
std::optional<AnimationFacts> talkOnly(const std::string& name)
{
    if (name != "talk")
        return std::nullopt;
    return AnimationFacts{10, true};
}

TEST(DialogCommandData, TheFactoryMakesTheThreeKindsAndRefusesOthers)
{
    test::LogCapture log;
    for (int32_t kind : {0, 1, 2}) {
        std::unique_ptr<KzDialogCommandData> data = KzDialogCommandData::create(kind);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->kind(), kind);
        EXPECT_STREQ(data->text(), "");
    }
    EXPECT_FALSE(has(log, "Invalid dialog command data type"));
    for (int32_t kind : {3, 4, -1})
        EXPECT_FALSE(KzDialogCommandData::create(kind)) << kind;
    // Three texts in all for the three refused kinds; a message from one of the valid kinds would
    // raise the count.
    EXPECT_EQ(log.texts().size(), 3u);
}

TEST(DialogCommandData, AStringWritesOnlyItsCharactersAndNoBufferForTheEmptyText)
{
    KzDialogCommandDataString text;
    ASSERT_TRUE(text.setFromText(""));
    EXPECT_FALSE(text.hasBuffer());
    // The two bytes are the u16 length 0; no character and no closing zero follow.
    EXPECT_EQ(writtenBy(text), (std::vector<uint8_t>{0, 0}));
    MemoryStream in = test::Bytes{}.u16(0).stream();
    ASSERT_EQ(text.read(in), 2);
    EXPECT_FALSE(text.hasBuffer());

    // A shorter text keeps the larger buffer; only the characters before the zero are written.
    ASSERT_TRUE(text.setFromText("abcdef"));
    ASSERT_TRUE(text.setFromText("ab"));
    // Six characters and the closing zero of "abcdef" make 7, and setting "ab" didn't shrink that.
    EXPECT_EQ(text.capacity(), 7u);
    EXPECT_EQ(writtenBy(text), (std::vector<uint8_t>{2, 0, 'a', 'b'}));

    MemoryStream back = test::Bytes{}.u16(3).text("xyz").stream();
    ASSERT_EQ(text.read(back), 5);
    EXPECT_STREQ(text.text(), "xyz");
    // Unlike setFromText, a read sizes the buffer anew: three characters and the zero make 4, less
    // than the 7 held before.
    EXPECT_EQ(text.capacity(), 4u);

    // What a u16 length cannot say is refused and the text stays.
    test::LogCapture log;
    // 0x10000 is 65536, one more than a u16 can hold; 0xffff, or 65535, is the longest text that
    // fits.
    EXPECT_FALSE(text.setFromText(std::string(0x10000, 'a')));
    EXPECT_STREQ(text.text(), "xyz");
    ASSERT_TRUE(text.setFromText(std::string(0xffff, 'a')));
    EXPECT_EQ(writtenBy(text).size(), 2u + 0xffff);
}

TEST(DialogCommandData, ACameraCopyKeepsWholeRecords)
{
    KzDialogCommandDataCamera source;
    ASSERT_TRUE(source.setFromText("[1 hall_cam *hero] [2 door_cam]"));
    ASSERT_EQ(source.list().count(), 2u);
    // The list gives its commands out as const, so the cast is needed to change one in place;
    // source itself isn't const.
    CameraCommand& first = const_cast<CameraCommand&>(source.list().commands()[0]);
    // The shake values aren't in the text above, so they reach the copy only if whole records are
    // copied; compiling the text again would lose them.
    first.shakeAxes = CameraCommand::kShakeZ;
    first.shake[2] = {0.25f, 3.0f}; // stored at record offsets 156 and 160
    KzDialogCommandDataCamera copy;
    ASSERT_TRUE(copy.copyFrom(source));
    EXPECT_EQ(writtenBy(copy), writtenBy(source));
    const std::vector<uint8_t> stored = writtenBy(copy);
    // The first record begins 8 bytes into the stream, so its offset 156 is byte 164 and its
    // offset 160 is byte 168.
    EXPECT_EQ(test::f32At(stored, 8 + 156), 0.25f);
    EXPECT_EQ(test::f32At(stored, 8 + 160), 3.0f);
}

TEST(DialogCommandData, AnAnimationIsCompiledWithItsLookupAndCopiedItemByItem)
{
    test::LogCapture log;
    KzDialogCommandDataAnimation source;
    EXPECT_FALSE(source.setFromText("[talk]")); // no lookup: nothing is known
    // Starts the payload afresh after the failed compile, before the same object is used again
    // with a lookup.
    source.release();
    source.setLookup(talkOnly);
    ASSERT_TRUE(source.setFromText("[talk x2]"));
    // Set by hand after compiling, so the comparison below shows that the flags are copied along
    // with the items.
    source.sequence().flags = AnimationSequence::BACKGROUND;
    KzDialogCommandDataAnimation copy;
    ASSERT_TRUE(copy.copyFrom(source));
    EXPECT_EQ(copy.sequence().flags, source.sequence().flags);
    EXPECT_EQ(copy.sequence().items, source.sequence().items);

    MemoryStream stored;
    // Eight bytes come before the items. "[talk x2]" adds the size of just one item, so the repeat
    // is held inside the item and not written as two.
    ASSERT_EQ(source.write(stored), int32_t(8 + AnimationSequenceItem::kBytes));
    stored.setPosition(0);
    KzDialogCommandDataAnimation back;
    ASSERT_EQ(back.read(stored), int32_t(8 + AnimationSequenceItem::kBytes));
    EXPECT_EQ(back.sequence().items, source.sequence().items);
}

TEST(DialogCommandData, CopiesBetweenKindsAreRefusedAndLeaveTheTargetEmpty)
{
    test::LogCapture log;
    KzDialogCommandDataString text;
    ASSERT_TRUE(text.setFromText("kept"));
    KzDialogCommandDataCamera camera;
    ASSERT_TRUE(camera.setFromText("[a]"));
    KzDialogCommandDataAnimation animation;
    // Filled directly, without text or lookup, just so that the refused copy has something to
    // clear.
    animation.sequence().items.emplace_back().name = "held";

    // Each target still has its content when its copy is refused, so finding it empty afterwards
    // shows that the refusal cleared it. The emptied camera then serves as the wrong source for
    // the animation.
    EXPECT_FALSE(camera.copyFrom(text));
    EXPECT_TRUE(camera.list().empty());
    EXPECT_FALSE(animation.copyFrom(camera));
    EXPECT_TRUE(animation.sequence().items.empty());
    EXPECT_FALSE(text.copyFrom(animation));
    EXPECT_FALSE(text.hasBuffer());
    EXPECT_TRUE(has(log, "Can't assign invalid dialog camera dara type"));
    EXPECT_TRUE(has(log, "Can't assign invalid dialog animation data type"));
    EXPECT_TRUE(has(log, "Can't assign wrong type to dialog command string dst"));
}

TEST(DialogCommand, ACopyOwnsItsPayloadAndTheAccessorsAnswerByKind)
{
    DialogCommand source;
    source.type = DialogCommand::DC_SCRIPT;
    source.delay = 1.25f;
    source.object = "hero";
    source.data = KzDialogCommandData::create(DIALOG_DATA_STRING);
    ASSERT_TRUE(source.data->setFromText("demo_step 2"));

    DialogCommand copy = source;
    // Changing the source after the copy shows that the payload was duplicated; a shared one would
    // make the copy say "changed" too.
    source.data->setFromText("changed");
    EXPECT_EQ(copy.type, source.type);
    EXPECT_EQ(copy.delay, 1.25f);
    EXPECT_EQ(copy.object, "hero");
    EXPECT_STREQ(copy.text(), "demo_step 2");
    EXPECT_EQ(copy.cameraList(), nullptr);
    EXPECT_EQ(copy.sequence(), nullptr);

    DialogCommand bare;
    // Assigning a command without a payload must also drop the one the copy held, so text() goes
    // from a string to null.
    copy = bare;
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.text(), nullptr);

    DialogCommand empty;
    empty.data = KzDialogCommandData::create(DIALOG_DATA_STRING);
    EXPECT_STREQ(empty.text(), ""); // a string payload without text
    EXPECT_STREQ(dialogCommandName(DialogCommand::DC_LOOK), "look");
    // Type 0 is no command, and the answer is a fixed text instead of null.
    EXPECT_STREQ(dialogCommandName(0), "-- invalid command --");
    EXPECT_EQ(dialogCommandType("reset"), uint32_t(DialogCommand::DC_RESET));
}

} // namespace
} // namespace qm
