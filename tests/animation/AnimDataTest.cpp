/*
 * Builds animation files byte by byte in memory and checks how KzAnimData reads, samples, refuses
 * and rewrites them. putTrack appends one track record, goldenFile and the tests' own builders
 * place it among the counted sections, and readBytes hands the result to KzAnimData::read, which
 * returns the bytes consumed or a negative code. The expected bytes do not come from the class's
 * own writer, so an error shared by reader and writer still shows.
 */
#include "support/Bytes.h"
#include "animation/KzAnimData.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "Logged.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace qm {
namespace {

using test::Bytes;

// The value fields are indices into the file's shared value pool, both ends included, and -1 in
// both marks a channel without keys. A default Channel is therefore an absent one.
struct Channel {
    int32_t firstFrame = 0, firstValue = -1, lastValue = -1;
};

// One track record in file order: translation, rotation, scale channels, then the rest.
void putTrack(Bytes& b, const std::string& name, Channel tx, int32_t rangeStart, int32_t rangeEnd,
              Channel rw = {})
{
    // Ten channels of three words are written, 120 bytes, whether or not they hold values; only
    // the two given as parameters can differ from absent.
    b.i32(tx.firstFrame).i32(tx.firstValue).i32(tx.lastValue);
    for (int i = 0; i < 2; ++i)
        b.i32(0).i32(-1).i32(-1);
    for (int i = 0; i < 3; ++i)
        b.i32(0).i32(-1).i32(-1);
    b.i32(rw.firstFrame).i32(rw.firstValue).i32(rw.lastValue);
    for (int i = 0; i < 3; ++i)
        b.i32(0).i32(-1).i32(-1);
    // The 7 and 9 are read back as reserved and reservedTail, so a reader that dropped them could
    // not write the same file again. The name carries its length in front.
    b.i32(7).i32(rangeStart).i32(rangeEnd).u16(uint16_t(name.size())).text(name).u16(9);
}

// The whole file: 26 looping frames, a track "root" whose x moves over frames 3..5 of
// its range 10..20, one sequence item, one event, no particle links.
Bytes goldenFile(uint32_t flags = 1)
{
    Bytes b;
    b.u32(26).u32(flags).u32(1);
    putTrack(b, "root", {3, 1, 3}, 10, 20);
    // The track uses pool entries 1 to 3; the -1 in entry 0 belongs to no channel, so a lookup
    // that ignores the first index would return it.
    b.u32(4).f32(-1.0f).f32(1.0f).f32(2.0f).f32(3.0f);
    b.u32(1).u32(2).field("walk", 128).zeros(4).f64(1.04).f64(1.0).f64(0.0).f64(1.0).f64(1.0);
    b.u32(1).field("sound=step", 128).i32(12).i32(30);
    b.u32(0).u32(0);
    return b;
}

int32_t readBytes(const Bytes& b, KzAnimData& data)
{
    MemoryStream in(static_cast<const void*>(b.data.data()), int32_t(b.size()));
    return data.read(in);
}

TEST(AnimDataTest, GoldenFileReadsFieldByFieldAndWritesBackTheSameBytes)
{
    const Bytes file = goldenFile();
    KzAnimData data;
    ASSERT_EQ(readBytes(file, data), int32_t(file.size()));
    EXPECT_EQ(data.frameCount, 26u);
    EXPECT_TRUE(data.loops());
    ASSERT_EQ(data.tracks.size(), 1u);
    const AnimationTrack& t = data.tracks[0];
    EXPECT_EQ(t.boneName, "root");
    EXPECT_EQ(t.channels[AnimationTrack::TX], (TrackChannel{3, 1, 3}));
    EXPECT_FALSE(t.channels[AnimationTrack::RW].present());
    EXPECT_EQ(t.reserved, 7);
    EXPECT_EQ(t.reservedTail, 9);
    EXPECT_EQ(t.rangeStart, 10);
    EXPECT_EQ(t.rangeEnd, 20);
    EXPECT_EQ(data.values, (std::vector<float>{-1.0f, 1.0f, 2.0f, 3.0f}));
    ASSERT_EQ(data.items.size(), 1u);
    EXPECT_EQ(data.items[0].name, "walk");
    EXPECT_EQ(data.items[0].length, 1.04);
    ASSERT_EQ(data.events.size(), 1u);
    EXPECT_EQ(data.events[0], (AnimationEvent{"sound=step", 12, 30}));

    MemoryStream out(true);
    ASSERT_EQ(data.write(out), int32_t(file.size()));
    ASSERT_EQ(out.size(), int32_t(file.size()));
    EXPECT_EQ(std::memcmp(out.data(), file.data.data(), file.size()), 0);
}

// Channel x holds frames 3..5 of the track; the track covers animation frames 10..20.
TEST(AnimDataTest, ChannelLookupClampsToTheTrackRangeAndTheChannelRun)
{
    KzAnimData data;
    ASSERT_GT(readBytes(goldenFile(), data), 0);
    struct Case { int32_t frame; float x; };
    // Frame 14 is 14 - 10 = 4 within the track, one past the channel's first frame 3, so it takes
    // pool entry 1 + 1, the value 2. Frame 12 maps to 2 and is raised to 3; frame 16 maps to 6 and
    // is lowered to 5; 4 and 30 are first brought into 10..20.
    for (const Case c : {Case{4, 1.0f}, Case{10, 1.0f}, Case{12, 1.0f}, Case{13, 1.0f}, Case{14, 2.0f},
             Case{15, 3.0f}, Case{16, 3.0f}, Case{30, 3.0f}}) {
        const BoneTransform t = data.sample(0, c.frame);
        EXPECT_EQ(t.translation.x, c.x) << c.frame;
        EXPECT_EQ(t.translation.y, 0.0f);
        EXPECT_EQ(t.scale, (Vector3{1, 1, 1}));
        EXPECT_EQ(t.rotation, identityQuaternion());
    }
}

TEST(AnimDataTest, FlagsAboveBitThreeRejectTheFile)
{
    test::LogCapture log;
    KzAnimData data;
    EXPECT_GT(readBytes(goldenFile(15), data), 0);
    EXPECT_EQ(readBytes(goldenFile(16), data), -1);
    EXPECT_TRUE(test::logged(log, "Animation flags format invalid. Please re-export this animation"));
}

// Files whose counts, names or indices do not fit are refused before anything is used.
TEST(AnimDataTest, MalformedFilesAreRefused)
{
    struct Case { const char* what; Bytes file; int32_t result; };
    // The pool holds two values, so 0 and 1 are the valid indices and {0, 0, 2} runs one past its
    // end.
    auto oneTrack = [](const std::string& name, Channel tx, uint32_t frames = 26, Channel rw = {}) {
        Bytes b;
        b.u32(frames).u32(0).u32(1);
        putTrack(b, name, tx, 0, 25, rw);
        b.u32(2).f32(0).f32(1).u32(0).u32(0).u32(0).u32(0);
        return b;
    };
    Bytes hugeCount;
    hugeCount.u32(26).u32(0).u32(0x10000000);
    Bytes shortValues;
    shortValues.u32(26).u32(0).u32(0).u32(3).f32(1.0f);
    const Case cases[] = {
        {"name of 128", oneTrack(std::string(128, 'n'), {}), -1},
        {"no frames", oneTrack("root", {}, 0), KzAnimData::kMalformed},
        {"last value past the pool", oneTrack("root", {0, 0, 2}), KzAnimData::kMalformed},
        {"first after last", oneTrack("root", {0, 1, 0}), KzAnimData::kMalformed},
        {"negative first frame", oneTrack("root", {-1, 0, 1}), KzAnimData::kMalformed},
        {"rotation past the pool", oneTrack("root", {}, 26, {0, 1, 5}), KzAnimData::kMalformed},
        {"track count beyond the bytes", hugeCount, -1},
        {"short value pool", shortValues, -1},
    };
    for (const Case& c : cases) {
        KzAnimData data;
        EXPECT_EQ(readBytes(c.file, data), c.result) << c.what;
    }
    // Each key of the pool in turn not finite or beyond ±1e6; the bound itself is taken.
    for (const float key : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e7f, 1.0e6f}) {
        // Each slot is tried so that a check of only the first or last pool value would not pass.
        for (int32_t at = 0; at < 2; ++at) {
            Bytes b;
            b.u32(26).u32(0).u32(1);
            putTrack(b, "root", {0, 0, 1}, 0, 25, {});
            b.u32(2).f32(at == 0 ? key : 0.0f).f32(at == 1 ? key : 1.0f).u32(0).u32(0).u32(0).u32(0);
            KzAnimData data;
            // NaN compares unequal to everything, so it falls on the refused side along with the
            // infinities; only 1.0e6f is expected to read.
            EXPECT_EQ(readBytes(b, data) > 0, key == 1.0e6f) << key << " at " << at;
        }
    }
    KzAnimData fits;
    EXPECT_GT(readBytes(oneTrack(std::string(127, 'n'), {0, 0, 1}), fits), 0);
}

TEST(AnimDataTest, CreateReportsMalformedDataAndKeepsNothing)
{
    test::LogCapture log;
    Bytes b;
    b.u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    MemoryStream in(static_cast<const void*>(b.data.data()), int32_t(b.size()));
    std::unique_ptr<KzAnimData> data;
    EXPECT_LT(KzAnimData::create("still", in, nullptr, data), 0);
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(test::logged(log, "Invalid animation file [still] data format. please re-export this animation"));
}

TEST(AnimDataTest, EventLinesNeedTwoDotsOneSpaceAndALineFeed)
{
    struct Case { const char* text; std::vector<AnimationEvent> events; };
    // A line that breaks the form yields no event. A carriage return is dropped, text ends at the
    // first byte outside ASCII, and a number too large for int32_t is held at 2147483647. An end
    // frame before the start is kept as written.
    const Case cases[] = {
        {"12..30 sound=step\n", {{"sound=step", 12, 30}}},
        {"12..30 sound=step\r\n1..2 say=hello there\n", {{"sound=step", 12, 30}, {"say=hello there", 1, 2}}},
        {"12.30 sound=step\n", {}},
        {"12..30  sound=step\n", {}},
        {"12..30 sound=step", {}},
        {"..30 a=b\n12.. a=b\n x..1 a=b\n12..30\n", {}},
        {"12..30 a=\xc3\xa9t\xc3\xa9\n", {{"a=", 12, 30}}},
        {"99999999999..0 a=b\n", {{"a=b", 2147483647, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<AnimationEvent> events;
        parseAnimationEvents(c.text, events);
        EXPECT_EQ(events, c.events) << c.text;
    }
    std::vector<AnimationEvent> events;
    // 200 letters are cut to 127, one less than the file's 128-byte event field.
    parseAnimationEvents("1..2 " + std::string(200, 'a') + "\n", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text.size(), 127u);
}

} // namespace
} // namespace qm
