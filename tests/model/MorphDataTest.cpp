/*
 * Checks lip tracks from source text to loaded data: the text import, the binary form, loading
 * through the manager and compiling. Import turns channel columns and data lines into frames of
 * eight weights, which writing and reading carry to bytes and back. The two inputs treat a bad
 * weight differently: the import reads it as 0 and goes on, while the binary reader refuses the
 * whole track.
 */
#include "support/Bytes.h"
#include "SceneDataFixture.h"
#include "core/stream/MemoryStream.h"
#include "model/MorphDataManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qm {
namespace {

// The channels text must end its own lines. Tests pass a bare LF there while the rest uses CRLF,
// so one text covers both line ends.
std::string track(const std::string& channels, int32_t lines, const std::string& line)
{
    std::string text = "[Common]\r\nSamplesPerSecNumerator 22050\r\n\r\n[Channels]\r\n" + channels + "[Data]\r\n";
    for (int32_t i = 0; i < lines; ++i)
        text += line + "\r\n";
    return text;
}

TEST(MorphTrackImport, DurationComesFromTheRateAndTheDataLines)
{
    KzMorphAnimationDataInstance morph;
    ASSERT_TRUE(importMorphTrack(track("A\nZ\n", 172, "0.5\t0.25"), morph));
    ASSERT_EQ(morph.frames.size(), 172u);
    // Without a denominator each data line stands for 256 samples, so 172 * 256 / 22050 gives
    // about 1.997 seconds.
    EXPECT_NEAR(morph.duration(), 172.0 * 256.0 / 22050.0, 1e-9);
    EXPECT_DOUBLE_EQ(morph.inverseFrameCount, 1.0 / 172.0);
    EXPECT_EQ(morph.frames[0], (MorphFrame{0.5f, 0.25f, 0, 0, 0, 0, 0, 0}));

    // Now the numerator is absent and 22050 applies; section and key names also match in another
    // case.
    ASSERT_TRUE(importMorphTrack("[common]\nsamplesPerSecDenominator 512\n[channels]\nA\n[data]\n1\n1\n", morph));
    EXPECT_NEAR(morph.duration(), 2.0 * 512.0 / 22050.0, 1e-9);
}

TEST(MorphTrackImport, ColumnsMapShapesInAnyCaseAndMissingFieldsStayZero)
{
    for (const char* name : {"MBP", "mbp", "Mbp"}) {
        KzMorphAnimationDataInstance morph;
        // The 9 belongs to noise, which is no shape, and 0.75 goes to the second channel at index
        // 5. Nothing is left for SH, at index 7.
        ASSERT_TRUE(importMorphTrack(track(std::string("noise\n") + name + "\nSH\n", 2, "9\t0.75"), morph)) << name;
        EXPECT_FLOAT_EQ(morph.frames[0][5], 0.75f) << name;
        EXPECT_FLOAT_EQ(morph.frames[0][7], 0.0f) << "the line has no third field";
        EXPECT_FLOAT_EQ(morph.frames[0][0], 0.0f) << "the first column feeds nothing";
    }
}

// A weight that is not finite or beyond ±1e6 counts as a field that is no number: 0.
TEST(MorphTrackImport, WeightsNotFiniteOrOutOfBoundsReadAsZero)
{
    // 1e39 overflows a float, while 1e30 fits one and fails only the bound. The neighbouring 0.25
    // must survive each time.
    for (const char* value : {"nan", "inf", "-infinity", "1e39", "1e30", "-2e6"}) {
        KzMorphAnimationDataInstance morph;
        ASSERT_TRUE(importMorphTrack(track("A\nZ\n", 2, std::string(value) + "\t0.25"), morph)) << value;
        EXPECT_EQ(morph.frames[0], (MorphFrame{0.0f, 0.25f, 0, 0, 0, 0, 0, 0})) << value;
    }
}

TEST(MorphTrackImport, ErrorsStopTheImportWithTheirLine)
{
    test::LogCapture log;
    KzMorphAnimationDataInstance morph;
    EXPECT_FALSE(importMorphTrack("\nsomething\n[data]\n", morph));
    EXPECT_FALSE(importMorphTrack("[channels]\nE\ne\n", morph));
    const std::vector<std::string> texts = log.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Unexpected line [1] value [something] Expected paragraph");
    EXPECT_EQ(texts[1], "Channel [E] defined twice at line 2");
}

TEST(MorphLipFile, GoldenBytesRoundTripAndRefusals)
{
    KzMorphAnimationDataInstance morph;
    morph.inverseDuration = 0.5;
    morph.inverseFrameCount = 0.5;
    morph.frames = {MorphFrame{1, 0, 0, 0, 0, 0, 0, 0}, MorphFrame{0, 0, 0, 0, 0, 0, 0, 0.5f}};
    test::Bytes golden;
    golden.f64(0.5).f64(0.5).u32(2);
    golden.f32(1).zeros(28).zeros(28).f32(0.5f);
    MemoryStream out(true);
    ASSERT_EQ(writeMorphData(out, morph), int32_t(golden.size()));
    ASSERT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), golden.data);

    const auto read = [](const std::vector<uint8_t>& bytes, KzMorphAnimationDataInstance& into) {
        MemoryStream in(true);
        in.write(bytes.data(), int32_t(bytes.size()));
        in.setPosition(0);
        return readMorphData(in, into);
    };
    KzMorphAnimationDataInstance back;
    ASSERT_EQ(read(golden.data, back), int32_t(golden.size()));
    EXPECT_EQ(back.frames, morph.frames);
    EXPECT_DOUBLE_EQ(back.inverseDuration, 0.5);
    std::vector<uint8_t> huge = golden.data;
    // Byte 16 begins the frame count, after two 8-byte doubles, so the header now claims far more
    // frames than the two that follow.
    huge[16] = 0xff;
    EXPECT_LT(read(huge, back), 0);
    EXPECT_LT(read(std::vector<uint8_t>(golden.data.begin(), golden.data.end() - 1), back), 0);
    // A weight the tool would refuse is refused here too, as is one that is no number.
    for (float weight : {1.0e6f + 128.0f, -1.0e30f, std::numeric_limits<float>::quiet_NaN()}) {
        test::Bytes bad;
        bad.f64(0.5).f64(0.5).u32(2).f32(1).zeros(28).zeros(28).f32(weight);
        EXPECT_LT(read(bad.data, back), 0) << weight;
    }
    test::Bytes edge;
    // The bound itself is allowed. The result is the number of bytes read, 20 for the header plus
    // 32 for one frame.
    edge.f64(0.5).f64(0.5).u32(1).f32(-1.0e6f).zeros(28);
    EXPECT_EQ(read(edge.data, back), int32_t(edge.size()));
}

class MorphManagerTest : public test::SceneDataFixture {};

TEST_F(MorphManagerTest, TracksWithoutFramesOrTimeAreRefusedAtLoad)
{
    test::Bytes empty, timeless, good;
    // The first track has no frames and the second an inverse duration of 0. The third has an
    // inverse of 2.0, so it lasts 0.5 seconds.
    empty.f64(1.0).f64(1.0).u32(0);
    timeless.f64(0.0).f64(1.0).u32(1).zeros(32);
    good.f64(2.0).f64(1.0).u32(1).zeros(32);
    ASSERT_TRUE(build({file(".lip", "empty", empty.data), file(".lip", "timeless", timeless.data),
        file(".lip", "good", good.data)}));
    MorphDataManager morphs(db, context);
    EXPECT_FALSE(morphs.findOrCreate("empty").entry().loadHeader(nullptr));
    EXPECT_FALSE(morphs.findOrCreate("timeless").entry().loadHeader(nullptr));
    ASSERT_TRUE(morphs.findOrCreate("good").entry().loadHeader(nullptr));
    EXPECT_DOUBLE_EQ(morphs.findOrCreate("good").entry().data()->duration(), 0.5);
    // Looking up a name that has no resource is enough to log the failure, without a load call.
    morphs.findOrCreate("silent");
    EXPECT_TRUE(logged("Fail while create leap morpher [silent]: Resource file [silent.lip] not found"));
}

TEST_F(MorphManagerTest, CompileParsesTheSourceButCannotWriteIt)
{
    MorphDataManager morphs(db, context);
    folder.makeFile("hello.trk", track("A\n", 3, "1"));
    const std::string source = folder.engine("hello.trk");
    // This source opens and parses, so the failure comes from saving; the second call already
    // fails at opening its source.
    EXPECT_FALSE(morphs.compile(source.c_str(), "out.lip", "hello", 0, 0));
    EXPECT_TRUE(logged("Stream save not possible in release exe"));
    EXPECT_TRUE(logged("Fail to save imported morph data to file [out.lip]"));
    EXPECT_FALSE(morphs.compile("missing.trk", "out.lip", "hello", 0, 0));
    EXPECT_TRUE(logged("Morph: Can't open file [missing.trk]"));
}

} // namespace
} // namespace qm
