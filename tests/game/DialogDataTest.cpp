// Dialog data: the ".dlg" reader and writer, the command payloads and the label lookups.
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/DialogCommand.h"
#include "game/KzDialogCommandDataAnimation.h"
#include "game/KzDialogCommandDataCamera.h"
#include "game/KzDialogCommandDataString.h"
#include "game/KzDialogData.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

using test::Bytes;

constexpr uint32_t kBlockMagic = KzDialogCommandData::kMagic;

size_t countOf(const test::LogCapture& log, const std::string& text)
{
    const std::vector<std::string> texts = log.texts();
    return size_t(std::count(texts.begin(), texts.end(), text));
}

Bytes& name8(Bytes& b, const std::string& s)
{
    return b.u8(uint8_t(s.size())).text(s);
}

Bytes& name16(Bytes& b, const std::string& s)
{
    return b.u16(uint16_t(s.size())).text(s);
}

// A command without payload: delay, u16 object name, type, magic, kind 4.
Bytes& bareCommand(Bytes& b, float delay, const std::string& object, uint32_t type)
{
    b.f32(delay);
    return name16(b, object).u32(type).u32(kBlockMagic).u32(4);
}

// One 720-byte camera record: flags, timing, 2 pad bytes, name[128], hold, shake axes,
// x/y/z shake (amplitude, second) at 140..163, blend, coefficient, cut, target and
// centre links (object[128], bone[128], value), yaw, pitch, twist, zoom, pan x, pan y.
Bytes& cameraRecord(Bytes& b)
{
    b.u8(CameraCommand::kTarget).u8(1).zeros(2).field("hall_cam", 128).f32(2.0f).u32(CameraCommand::kShakeZ);
    b.floats({0, 0, 0, 0, 0.25f, 3.0f}).f32(0.5f).f32(1.0f).u32(0);
    b.field("hero", 128).field("head", 128).f32(0.0f).field("", 128).field("", 128).f32(10.0f);
    return b.floats({30, 10, 0, 50, 0, 0});
}

// One 176-byte sequence item: flags, name[128], 4 pad bytes, length, period, start,
// count, speed as 64-bit floats.
Bytes& sequenceItem(Bytes& b)
{
    b.u32(AnimationSequenceItem::COUNT_PLAYS).field("talk", 128).zeros(4);
    return b.f64(0.4).f64(0.3).f64(0.0).f64(2.0).f64(1.0);
}

// Two labels in byte order: "intro" with a phrase of every payload kind and a skip
// program, then its closing phrase; "outro" without phrases.
Bytes goldenFile()
{
    Bytes b;
    b.u32(2);
    b.u32(2); // intro: phrases
    name8(b, "hero\\hello").f32(1.5f).u32(3);
    bareCommand(b, 0.0f, "hero", DialogCommand::DC_VOICE);
    b.f32(0.5f);
    name16(b, "").u32(DialogCommand::DC_SCRIPT).u32(kBlockMagic).u32(2);
    name16(b, "demo_step");
    b.f32(1.0f);
    name16(b, "hero").u32(DialogCommand::DC_ANIM).u32(kBlockMagic).u32(1).u32(AnimationSequence::BACKGROUND).u32(1);
    sequenceItem(b);
    b.u32(1); // skip program
    b.f32(0.0f);
    name16(b, "").u32(DialogCommand::DC_CAMERA).u32(kBlockMagic).u32(0).u32(CameraCommandList::kMagic).u32(1);
    cameraRecord(b);
    name8(b, "#end").f32(0.0f).u32(0).u32(0);
    name8(b, "intro");
    b.u32(0); // outro: no phrases
    return name8(b, "outro");
}

std::unique_ptr<KzDialogData> readFile(const Bytes& file, int32_t* result = nullptr)
{
    MemoryStream in = file.stream();
    std::unique_ptr<KzDialogData> data;
    const int32_t n = KzDialogData::readDialogFile(in, "intro", data);
    if (result)
        *result = n;
    return data;
}

std::vector<uint8_t> written(const KzDialogData& data)
{
    MemoryStream out;
    EXPECT_GE(data.write(out), 0);
    return test::streamBytes(out);
}

TEST(DialogData, ReadsTheFileFieldByFieldAndWritesItBackByteForByte)
{
    test::LogCapture log;
    const Bytes file = goldenFile();
    int32_t result = 0;
    std::unique_ptr<KzDialogData> data = readFile(file, &result);
    ASSERT_TRUE(data);
    EXPECT_EQ(result, int32_t(file.size()));
    ASSERT_EQ(data->labels.size(), 2u);

    const DialogLabel* intro = data->findLabel("intro");
    ASSERT_NE(intro, nullptr);
    ASSERT_EQ(intro->phrases.size(), 2u);
    EXPECT_TRUE(intro->hasClosingPhrase());
    const DialogPhrase& hello = intro->phrases[0];
    EXPECT_EQ(hello.name, "hero\\hello");
    EXPECT_EQ(hello.delay, 1.5f);
    ASSERT_EQ(hello.commands.size(), 3u);
    EXPECT_EQ(hello.commands[0].type, uint32_t(DialogCommand::DC_VOICE));
    EXPECT_EQ(hello.commands[0].object, "hero");
    EXPECT_EQ(hello.commands[0].data, nullptr);
    EXPECT_STREQ(hello.commands[1].text(), "demo_step");
    EXPECT_EQ(hello.commands[1].delay, 0.5f);
    ASSERT_NE(hello.commands[2].sequence(), nullptr);
    EXPECT_EQ(hello.commands[2].sequence()->flags, AnimationSequence::BACKGROUND);
    ASSERT_EQ(hello.commands[2].sequence()->items.size(), 1u);
    EXPECT_EQ(hello.commands[2].sequence()->items[0].name, "talk");
    EXPECT_EQ(hello.commands[2].sequence()->items[0].count, 2.0);
    EXPECT_EQ(hello.commands[2].text(), nullptr);
    ASSERT_EQ(hello.skip.size(), 1u);
    ASSERT_NE(hello.skip[0].cameraList(), nullptr);
    ASSERT_EQ(hello.skip[0].cameraList()->count(), 1u);
    const CameraCommand& shot = hello.skip[0].cameraList()->commands()[0];
    EXPECT_STREQ(shot.name, "hall_cam");
    EXPECT_EQ(shot.shake[2].amplitude, 0.25f);
    EXPECT_STREQ(shot.target.bone, "head");
    EXPECT_EQ(data->findLabel("outro")->phrases.size(), 0u);

    // The command without payload said so once, as the reader of every such command does.
    EXPECT_EQ(countOf(log, "Invalid dialog command data type"), 1u);
    EXPECT_EQ(written(*data), file.data);
    data->releaseObjects();
}

TEST(DialogData, WritesLabelsInByteOrderSoThatLookupsFindThem)
{
    KzDialogData data;
    for (const char* name : {"zed", "Zed", "alpha", "\xe9t\xe9"})
        data.labels.emplace_back().name = name;
    MemoryStream out;
    ASSERT_GT(data.write(out), 0);
    out.setPosition(0);
    std::unique_ptr<KzDialogData> back;
    ASSERT_GT(KzDialogData::readDialogFile(out, "d", back), 0);
    std::vector<std::string> names;
    for (const DialogLabel& label : back->labels)
        names.push_back(label.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zed", "alpha", "zed", "\xe9t\xe9"})); // unsigned bytes
    for (const std::string& name : names)
        EXPECT_NE(back->findLabel(name), nullptr) << name;
    data.releaseObjects();
    back->releaseObjects();
}

TEST(DialogData, LabelLookupsFollowTheStoredOrderAndNames)
{
    test::LogCapture log;
    Bytes none;
    std::unique_ptr<KzDialogData> empty = readFile(none.u32(0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->findLabel(""), nullptr);
    EXPECT_EQ(empty->findLabel("intro"), nullptr);

    // Out of order on disk: the binary search misses what it does not expect there.
    Bytes unsorted;
    unsorted.u32(3);
    for (const char* name : {"c", "a", "b"})
        name8(unsorted.u32(0), name);
    std::unique_ptr<KzDialogData> data = readFile(unsorted);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->findLabel("c"), nullptr);
    EXPECT_NE(data->findLabel("b"), nullptr);
    data->releaseObjects();

    // Only a last phrase named exactly "#end" closes a label.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"a\\b", "#end"}, true}, {{"#END"}, false}, {{"#end", "a\\b"}, false}, {{"#end "}, false}, {{}, false}};
    for (const auto& [phrases, closing] : cases) {
        DialogLabel label;
        for (const std::string& name : phrases)
            label.phrases.emplace_back().name = name;
        EXPECT_EQ(label.hasClosingPhrase(), closing) << phrases.size();
    }
}

TEST(DialogData, RefusesLengthsAndCountsTheFieldsOrBytesCannotHold)
{
    test::LogCapture log;
    const std::string long128(128, 'x'), long127(127, 'x');
    const auto labelNamed = [](const std::string& name) {
        Bytes b;
        b.u32(1).u32(0);
        return name8(b, name);
    };
    const auto objectNamed = [](const std::string& name) {
        Bytes b;
        b.u32(1).u32(1);
        name8(b, "a\\b").f32(0).u32(1);
        bareCommand(b, 0, name, DialogCommand::DC_HIDE).u32(0);
        return name8(b, "l");
    };
    EXPECT_TRUE(readFile(labelNamed(long127)));
    EXPECT_TRUE(readFile(objectNamed(long127)));

    Bytes wrongMagic = objectNamed("hero");
    // Counts, the phrase (name, delay, command count), delay, object name, type: the block's magic.
    wrongMagic.data[8 + (1 + 3 + 4 + 4) + 4 + (2 + 4) + 4] ^= 1;
    Bytes shortFile = goldenFile();
    shortFile.data.pop_back();
    Bytes hugeCount;
    hugeCount.u32(0x7fffffff);
    Bytes hugePhrases;
    name8(hugePhrases.u32(1).u32(0x10000000), "l"); // a label's worth of bytes, not its phrases
    Bytes hugeText;
    name8(hugeText.u32(1).u32(1), "a\\b").f32(0).u32(1).f32(0);
    name16(hugeText, "").u32(DialogCommand::DC_SCRIPT).u32(kBlockMagic).u32(2).u16(0xffff).text("abc");
    const std::pair<const char*, Bytes> bad[] = {{"label name of 128", labelNamed(long128)},
        {"object name of 128", objectNamed(long128)}, {"wrong magic", wrongMagic}, {"one byte short", shortFile},
        {"label count", hugeCount}, {"phrase count", hugePhrases}, {"text length", hugeText}, {"empty file", Bytes{}}};
    for (const auto& [what, file] : bad) {
        int32_t result = 0;
        EXPECT_FALSE(readFile(file, &result)) << what;
        EXPECT_LT(result, 0) << what;
    }
    EXPECT_EQ(countOf(log, "Can't read dialog [intro]"), std::size(bad));
    // Each failure inside a label says so first; the label count and the empty file fail before one.
    EXPECT_EQ(countOf(log, "Can't read dialog DATA"), std::size(bad) - 2);

    // The writer refuses what the reader would: nothing past the fields.
    KzDialogData data;
    data.labels.emplace_back().name = long128;
    MemoryStream out;
    EXPECT_LT(data.write(out), 0);
    data.labels[0].name = "l";
    data.labels[0].phrases.emplace_back().name = "a\\b";
    data.labels[0].phrases[0].commands.emplace_back().object = long128;
    EXPECT_LT(data.write(out), 0);
    data.releaseObjects();
}

TEST(DialogData, AStoredKindWithoutPayloadReadsAsNoDataOncePerCommand)
{
    test::LogCapture log;
    Bytes b;
    b.u32(1).u32(1);
    name8(b, "a\\b").f32(0).u32(2);
    bareCommand(b, 0, "x", DialogCommand::DC_VOICE);
    b.f32(0);
    name16(b, "y").u32(DialogCommand::DC_PLAY).u32(kBlockMagic).u32(7); // unknown kind: no payload either
    b.u32(1);
    bareCommand(b, 0, "z", DialogCommand::DC_STOP);
    name8(b, "l");
    std::unique_ptr<KzDialogData> data = readFile(b);
    ASSERT_TRUE(data);
    const DialogPhrase& phrase = data->labels[0].phrases[0];
    EXPECT_EQ(phrase.commands[1].object, "y");
    EXPECT_EQ(phrase.commands[1].data, nullptr);
    EXPECT_EQ(phrase.skip[0].object, "z");
    EXPECT_EQ(countOf(log, "Invalid dialog command data type"), 3u);
    data->releaseObjects();
}

TEST(DialogData, DestroyingHeldLabelsIsReported)
{
    test::LogCapture log;
    {
        KzDialogData data;
        data.labels.emplace_back().name = "l";
    }
    EXPECT_EQ(countOf(log, "Release dialog before Destructor call"), 1u);
}

TEST(DialogLabelName, LowerCasesTheWholeNameAndSplitsAtTheFirstDot)
{
    test::LogCapture log;
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"DEMO.Intro", "demo", "intro"}, {"dlg.a.b", "dlg", "a.b"}, {".x", "", "x"}, {"d.", "d", ""}};
    for (const auto& [full, dialog, label] : cases) {
        std::string d, l;
        ASSERT_TRUE(splitDialogLabelName(full, d, l)) << full;
        EXPECT_EQ(d, dialog);
        EXPECT_EQ(l, label);
    }
    std::string d, l;
    EXPECT_FALSE(splitDialogLabelName("NoDot", d, l));
    EXPECT_EQ(countOf(log, "Invalid dialog label Name: must be [dialog.label], but [nodot]"), 1u);
}

} // namespace
} // namespace qm
