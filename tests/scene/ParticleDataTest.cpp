/*
 * Tests the reading, checking and writing of particle effects, the curves inside them and the
 * manager that loads them from packages. effectHeader() and layerBytes() assemble a valid file in
 * memory; the tests append one to the other, change a value or cut the end, and pass the bytes to
 * read(). A good effect must report its full length and write back unchanged, while a refused one
 * must give a negative result and no data. The curve tests work on samples directly, and the
 * manager tests go through package files.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>

#include "SceneDataFixture.h"
#include "SceneTestBytes.h"
#include "SpoiledFloats.h"
#include "core/stream/MemoryStream.h"
#include "support/LogCapture.h"
#include "support/ToolRun.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleCurve.h"
#include "scene/particle/ParticleDataManager.h"

namespace qm {
namespace {

using test::Bytes;

// The three fixed blocks of a layer: A from 0, B from 14616 and C from 26800, ending at 26840.
// Offsets in the tests count from the start of A unless they add the header's length.
constexpr size_t kBlocks = 14616 + 12184 + 40;

// Writes the lowest byte first whatever the host's byte order, over bytes that must already exist:
// it neither grows the vector nor checks the range.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void putF32(std::vector<uint8_t>& b, size_t at, float v)
{
    // Copies the bit pattern instead of converting the value, so NaN and infinity reach the file
    // as they are.
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(b, at, bits);
}

void putF64(std::vector<uint8_t>& b, size_t at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[at + size_t(i)] = uint8_t(bits >> (8 * i));
}

// One layer from the table of offsets: blocks A, B, C, a material block without
// textures, the material parameters and the three state words.
Bytes layerBytes(float cycle = 2.5f, int32_t frames = 4, int32_t columns = 2)
{
    // Starts from zeros, so a field not set below reads as zero. Values go to first, middle and
    // last samples of different curves, so that a block read at a shifted offset shows up in the
    // golden test.
    std::vector<uint8_t> blocks(kBlocks, 0);
    std::memcpy(blocks.data(), "flame", 5);
    putF32(blocks, 140, 3.0f);                  // emission box max x
    put32(blocks, 160, 1);                      // sphere
    putF64(blocks, 184 + 8 * 7, 7.5);           // velocity x, sample 7
    // A curve is 100 doubles, 800 bytes. Sample 99 starts at 5000 + 792 = 5792 and ends at 5800,
    // where the second lifetime curve begins.
    putF64(blocks, 5000 + 8 * 99, 4.0);         // lifetime first bound, last sample
    putF64(blocks, 8200, 12.0);                 // emission second curve, first sample
    putF32(blocks, 9800, cycle);
    putF32(blocks, 9804, 0.5f);
    blocks[9808] = 1;                           // loop
    blocks[9810] = 0xAB;                        // unused, kept
    putF64(blocks, 13016 + 8 * 50, -1.5);       // rotation second bound
    putF32(blocks, 14744, -9.8f);               // gravity
    put32(blocks, 14760, 3);                    // drag mode
    blocks[14789] = 1;                          // random horizontal flip
    // Motion curves follow one another from 14792, so the tenth starts at 14792 + 7200 = 21992.
    putF64(blocks, 14792 + 800 * 9 + 8 * 99, 0.25); // alpha curve, last sample
    blocks[26792] = 1;                          // speed stretch
    const size_t c = 14616 + 12184;
    put32(blocks, c + 0, 5);                    // quad kind
    put32(blocks, c + 8, uint32_t(frames));
    putF32(blocks, c + 16, 0.25f);
    put32(blocks, c + 20, uint32_t(columns));
    putF32(blocks, c + 28, 0.5f);
    putF32(blocks, c + 32, 0.1f);
    Bytes b;
    b.data = blocks;
    // These 120 bytes and the seven words after them bring a layer to 26840 + 120 + 28 = 26988
    // bytes.
    b.zeros(116).zeros(4);                      // material block, four absent textures
    b.f32(1).f32(2).f32(3).f32(4).u32(7).u32(2).u32(6);
    return b;
}

Bytes effectHeader(uint32_t layers, std::string_view name = "fire", float timeScale = 0.5f, int32_t max = 50)
{
    // With the default name the header is 107 bytes long. The kill box starts at byte 39 and the
    // scale is at byte 91; the test that spoils floats relies on these places, so a change of the
    // texts here moves them.
    Bytes b;
    b.u16(uint16_t(name.size())).text(name).u16(0).u16(5).text("crack");
    b.u32(0x11).u32(1);                         // reserved, mode
    b.i32(max).i32(1).i32(1).u32(0);            // max, replace method, kill box mode, reserved
    b.f32(-1).f32(-2).f32(-3).f32(1).f32(2).f32(3).zeros(8);
    b.u8(1).zeros(3);                           // world space
    b.f32(timeScale).u32(0).i32(4).i32(2).f32(1.5f).zeros(8);
    return b.u32(layers);
}

std::unique_ptr<KzParticleData> read(const Bytes& bytes, int32_t& result)
{
    // The pointer starts out null, so a caller that finds it null after a refusal knows that
    // nothing was handed over.
    MemoryStream in = bytes.stream();
    std::unique_ptr<KzParticleData> data;
    result = KzParticleData::readFromStream(in, data);
    return data;
}

TEST(ParticleDataTest, GoldenEffectReadsEveryFieldAndWritesTheSameBytes)
{
    const Bytes file = effectHeader(1).append(layerBytes());
    int32_t result = 0;
    const auto data = read(file, result);
    ASSERT_TRUE(data);
    // The result is the number of bytes consumed, so equality shows that the reader stopped
    // exactly at the end of the layer.
    EXPECT_EQ(result, int32_t(file.data.size()));
    EXPECT_EQ(data->name, "fire");
    EXPECT_EQ(data->sound, "crack");
    EXPECT_EQ(data->reserved0, 0x11u);
    EXPECT_EQ(data->mode, KzParticleData::Emitters);
    EXPECT_EQ(data->maxParticles, 50);
    EXPECT_EQ(data->replaceMethod, 1);
    EXPECT_EQ(data->killBoxMin[2], -3.0f);
    EXPECT_EQ(data->killBoxMax[0], 1.0f);
    EXPECT_EQ(data->worldSpace, 1);
    EXPECT_EQ(data->timeScale, 0.5f);
    EXPECT_EQ(data->renderOrder, 4);
    EXPECT_EQ(data->minimumDetail, 2);
    EXPECT_EQ(data->scale, 1.5f);
    ASSERT_EQ(data->layers.size(), 1u);
    const ParticleLayerData& layer = data->layers[0];
    EXPECT_EQ(layer.emitter.name, "flame");
    EXPECT_EQ(layer.emitter.boxMax[0], 3.0f);
    EXPECT_EQ(layer.emitter.shape, ParticleEmitterBlock::Sphere);
    EXPECT_EQ(layer.emitter.velocity[0].samples[7], 7.5);
    EXPECT_EQ(layer.emitter.lifetime[0].samples[99], 4.0);
    EXPECT_EQ(layer.emitter.emission[1].samples[0], 12.0);
    EXPECT_EQ(layer.emitter.cycleDuration, 2.5f);
    EXPECT_EQ(layer.emitter.cycleVariation, 0.5f);
    EXPECT_EQ(layer.emitter.loop, 1);
    EXPECT_EQ(layer.emitter.rotation[1].samples[50], -1.5);
    EXPECT_FLOAT_EQ(layer.motion.gravity, -9.8f);
    EXPECT_EQ(layer.motion.dragMode, 3);
    EXPECT_EQ(layer.motion.randomHorizontalFlip, 1);
    EXPECT_EQ(layer.motion.curve(ParticleMotionBlock::Alpha).samples[99], 0.25);
    EXPECT_EQ(layer.motion.speedStretch, 1);
    EXPECT_EQ(layer.layout.quadKind, 5);
    EXPECT_EQ(layer.layout.frameCount, 4);
    EXPECT_EQ(layer.layout.frameHeight, 0.25f);
    EXPECT_EQ(layer.layout.columnCount, 2);
    EXPECT_EQ(layer.layout.columnWidth, 0.5f);
    EXPECT_FLOAT_EQ(layer.layout.billboardOffset, 0.1f);
    EXPECT_EQ(layer.materialParameters[3], 4.0f);
    EXPECT_EQ(layer.stateWord, 7u);
    EXPECT_EQ(layer.blendMode, 2u);
    EXPECT_EQ(layer.thirdStateWord, 6u);

    MemoryStream out(true);
    ASSERT_EQ(data->write(out), int32_t(file.data.size()));
    ASSERT_EQ(out.size(), int32_t(file.data.size()));
    // Comparing whole files also covers bytes that no field check above looks at, such as the
    // unused 0xAB at 9810, which must be carried through.
    EXPECT_EQ(std::memcmp(out.data(), file.data.data(), file.data.size()), 0);
}

TEST(ParticleDataTest, EffectWithoutLayersLoads)
{
    int32_t result = 0;
    const auto data = read(effectHeader(0), result);
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->layers.empty());
}

TEST(ParticleDataTest, TimeScaleAtTheBoundLoads)
{
    int32_t result = 0;
    // The bound applies to the magnitude and is itself allowed: -100 loads, while 100.5 is refused
    // in the malformed cases.
    const auto data = read(effectHeader(0, "fire", -KzParticleData::kMaxTimeScale), result);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->timeScale, -100.0f);
}

TEST(ParticleDataTest, FrameAndColumnCountsBelowOneBecomeOne)
{
    int32_t result = 0;
    // Counts of 0 and -3 are corrected rather than refused, so code that uses a loaded layout can
    // count on at least one frame and one column.
    const auto data = read(effectHeader(1).append(layerBytes(1.0f, 0, -3)), result);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->layers[0].layout.frameCount, 1);
    EXPECT_EQ(data->layers[0].layout.columnCount, 1);
}

TEST(ParticleDataTest, MalformedEffectsAreRefusedWithoutData)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One character more than the longest text allowed, with all 128 characters present, so the
    // length is the reason for the refusal and not a short file.
    Bytes longName;
    longName.u16(128).text(std::string(128, 'a'));
    Bytes cutLayer = effectHeader(1).append(layerBytes());
    // Takes away the third state word and the last byte of the blend mode.
    cutLayer.data.resize(cutLayer.data.size() - 5);
    Bytes cutMaterial = effectHeader(1).append(layerBytes());
    // Removes the 28 bytes of parameters and state words and 72 more, which leaves 48 of the
    // material's 120 bytes.
    cutMaterial.data.resize(cutMaterial.data.size() - 100);
    Bytes cutHeader = effectHeader(0);
    // Byte 20 lies inside the mode word, after both texts have been read whole.
    cutHeader.data.resize(20);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", Bytes{}},
        {"name over 127", longName},
        {"name longer than the file", Bytes().u16(20).text("abc")},
        {"header cut", cutHeader},
        {"more layers than bytes", effectHeader(2).append(layerBytes())},
        {"huge layer count", effectHeader(0xFFFFFFFFu).append(layerBytes())},
        {"layer cut in its tail", cutLayer},
        {"layer cut in its material", cutMaterial},
        {"cycle of 0", effectHeader(1).append(layerBytes(0.0f))},
        {"negative cycle", effectHeader(1).append(layerBytes(-1.0f))},
        {"cycle NaN", effectHeader(1).append(layerBytes(nan))},
        {"time scale NaN", effectHeader(0, "fire", nan)},
        {"time scale infinite", effectHeader(0, "fire", std::numeric_limits<float>::infinity())},
        {"time scale 1e30", effectHeader(0, "fire", 1e30f)},
        {"time scale -1e30", effectHeader(0, "fire", -1e30f)},
        {"time scale just over the bound", effectHeader(0, "fire", 100.5f)},
    };
    // The negative result and the missing data are checked separately, since a caller may look at
    // either one.
    for (const auto& c : cases) {
        int32_t result = 0;
        const auto data = read(c.bytes, result);
        EXPECT_LT(result, 0) << c.what;
        EXPECT_FALSE(data) << c.what;
    }
}

// A particle count, a lifetime or an emission beyond its bound is refused with the effect's
// name; the bounds themselves and the unused third curves load.
TEST(ParticleDataTest, CountsLifetimesAndEmissionsBeyondTheirBoundsAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Overwrites one double in an otherwise valid layer, so the case fails or loads because of
    // that value alone. Offsets below 5800 are in the first lifetime curve and those from 5800 in
    // the second; emission has its two at 7400 and 8200.
    const auto layerWith = [](size_t at, double v) {
        Bytes b = layerBytes();
        putF64(b.data, at, v);
        return b;
    };
    const int32_t most = KzParticleData::kMaxParticles;
    // Values exactly at a bound load, also with a minus sign for lifetimes, and the first value
    // past it is refused: 10000 particles pass and 10001 do not. The third curves at 6600 and 9000
    // accept even 1e30 and NaN.
    const struct {
        const char* what;
        Bytes bytes;
        const char* message; // null: loads
    } cases[] = {
        {"max 2e9", effectHeader(0, "fire", 1.0f, 2000000000), "Particle data [fire]: max particles 2000000000 out of range"},
        {"max one past", effectHeader(0, "fire", 1.0f, most + 1), "max particles 10001 out of range"},
        {"max negative", effectHeader(0, "fire", 1.0f, -1), "max particles -1 out of range"},
        {"max at the bound", effectHeader(0, "fire", 1.0f, most), nullptr},
        {"max 0", effectHeader(0, "fire", 1.0f, 0), nullptr},
        {"lifetime 1e30", effectHeader(1).append(layerWith(5000 + 8 * 40, 1e30)),
         "Particle data [fire]: layer [flame] lifetime out of range"},
        {"lifetime NaN", effectHeader(1).append(layerWith(5800 + 8 * 99, nan)), "layer [flame] lifetime out of range"},
        {"lifetime at the bound", effectHeader(1).append(layerWith(5800, -ParticleEmitterBlock::kMaxLifetime)), nullptr},
        {"emission 1e30", effectHeader(1).append(layerWith(7400 + 8 * 99, 1e30)),
         "Particle data [fire]: layer [flame] emission out of range"},
        {"emission infinite", effectHeader(1).append(layerWith(8200, -inf)), "layer [flame] emission out of range"},
        {"emission at the bound", effectHeader(1).append(layerWith(8200 + 8, ParticleEmitterBlock::kMaxEmission)),
         nullptr},
        {"unused curves", effectHeader(1).append(layerWith(6600, 1e30)), nullptr},
        {"unused emission curve", effectHeader(1).append(layerWith(9000 + 8 * 3, nan)), nullptr},
    };
    for (const auto& c : cases) {
        // A fresh capture per case keeps an earlier refusal's message from satisfying this one.
        test::LogCapture log;
        int32_t result = 0;
        const auto data = read(c.bytes, result);
        if (!c.message) {
            EXPECT_EQ(result, int32_t(c.bytes.data.size())) << c.what;
            EXPECT_TRUE(data) << c.what;
            continue;
        }
        EXPECT_LT(result, 0) << c.what;
        EXPECT_FALSE(data) << c.what;
        const auto texts = log.texts();
        ASSERT_FALSE(texts.empty()) << c.what;
        // Looks for a part of the last message, so some cases give the full text with effect and
        // layer while others name just the tail.
        EXPECT_NE(texts.back().find(c.message), std::string::npos) << c.what << ": " << texts.back();
    }
}

// Each kind of float of the header and of a layer spoiled in turn refuses the effect; a value
// past the bound that the field reader lets through is named with the effect, layer and
// group it belongs to.
TEST(ParticleDataTest, EveryFloatIsBoundedWhenRead)
{
    const Bytes header = effectHeader(1);
    // The first layer begins right after the header. Adding l or c turns an offset within the
    // layer or within block C into one within the file.
    const size_t l = header.data.size();
    const size_t c = l + 14616 + 12184;
    // Distance from the start of a curve to its last sample: 99 * 8 = 792.
    const size_t curveEnd = 800 - 8;
    const struct {
        size_t offset;
        bool isDouble;
        const char* what;
    } fields[] = {
        {39, false, "kill box or scale"}, {59, false, "kill box or scale"}, {91, false, "kill box or scale"},
        {l + 128, false, "shape"}, {l + 148, false, "shape"}, {l + 152, false, "shape"}, {l + 156, false, "shape"},
        {l + 168, false, "shape"}, {l + 2592, false, "shape"},
        {l + 184, true, "velocity"}, {l + 184 + 1600 + curveEnd, true, "velocity"},
        {l + 2600, true, "speed"}, {l + 5000 + 800 + curveEnd, true, "lifetime"}, {l + 7400, true, "emission"},
        {l + 9800, false, "cycle"}, {l + 9804, false, "cycle"},
        {l + 9816, true, "size"}, {l + 12216 + 800 + curveEnd, true, "rotation"},
        {l + 14744, false, "motion"}, {l + 14748, false, "motion"}, {l + 14764, false, "motion"},
        {l + 14768, false, "motion"}, {l + 14780, false, "motion"}, {l + 14784, false, "motion"},
        {l + 14792, true, "motion"}, {l + 14792 + 800 * 14 + curveEnd, true, "motion"},
        {c + 16, false, "layout"}, {c + 28, false, "layout"}, {c + 32, false, "layout"},
        {l + kBlocks + 120, false, "material"}, {l + kBlocks + 132, false, "material"},
    };
    Bytes effect = header;
    effect.append(layerBytes());
    int32_t result = 0;
    // The untouched effect has to load first; otherwise the refusals below would prove nothing
    // about the spoiled values.
    ASSERT_NE(read(effect, result), nullptr);
    for (const auto& f : fields) {
        for (float bad : test::kSpoilers) {
            // Works on a copy, so there is one bad value at a time and a refusal can be traced to
            // its field.
            Bytes spoiled = effect;
            if (f.isDouble)
                putF64(spoiled.data, f.offset, double(bad));
            else
                putF32(spoiled.data, f.offset, bad);
            test::LogCapture log;
            EXPECT_EQ(read(spoiled, result), nullptr) << f.what << " at " << f.offset << " = " << bad;
            EXPECT_LT(result, 0);
            // Doubles do not take this way out: a NaN or infinity in a curve still has to be
            // reported with its group.
            if (!std::isfinite(bad) && !f.isDouble)
                continue; // the field reader refuses it
            // Fields before the first layer belong to the effect alone; those after it must also
            // name the layer.
            const std::string message =
                std::string(f.offset < l ? "Particle data [fire]: " : "Particle data [fire]: layer [flame] ") + f.what +
                " out of range";
            if (std::string_view(f.what) == "cycle" && !(bad > 0.0f))
                continue; // a cycle that is not positive is refused as before
            const std::vector<std::string> texts = log.texts();
            // Searches the captured messages for an exact match, so neither the position nor
            // further messages matter, but the wording does.
            EXPECT_TRUE(std::find(texts.begin(), texts.end(), message) != texts.end()) << message << " = " << bad;
        }
    }
}

TEST(ParticleDataTest, WriterRefusesTextsOver127)
{
    KzParticleData data;
    // The writer keeps the reader's limit of 127, so it cannot produce a file that would be
    // refused on loading.
    data.sound = std::string(128, 's');
    MemoryStream out(true);
    EXPECT_LT(data.write(out), 0);
}

TEST(ParticleCurveTest, EvaluatesBetweenSamplesAndClampsTime)
{
    ParticleCurve c;
    // With each sample equal to its index, the result is the place on the curve: t = 0.25 gives
    // 0.25 * 99 = 24.75, a quarter sample before 25. Times outside 0 to 1 stay at the ends, and
    // NaN reads the first sample.
    for (int i = 0; i < ParticleCurve::kSamples; ++i)
        c.samples[size_t(i)] = double(i);
    const struct {
        double t;
        double value;
    } cases[] = {
        {0.0, 0.0}, {1.0, 99.0}, {0.5, 49.5}, {0.25, 24.75}, {2.0, 99.0}, {-1.0, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0}, {std::numeric_limits<double>::infinity(), 99.0},
    };
    for (const auto& x : cases)
        EXPECT_DOUBLE_EQ(c.evaluate(x.t), x.value) << x.t;
}

TEST(ParticleCurveTest, RandomValueLiesBetweenTheBoundsInEitherOrder)
{
    ParticleCurve two, one;
    // The larger curve is passed first on purpose: fraction 0 must still give the smaller value,
    // 1, and fraction 1 the larger, 2.
    two.fill(2.0);
    one.fill(1.0);
    EXPECT_EQ(ParticleCurve::between(two, one, 0.3, 0.0), 1.0);
    EXPECT_EQ(ParticleCurve::between(two, one, 0.3, 1.0), 2.0);
    for (int i = 0; i < 50; ++i) {
        const double v = ParticleCurve::randomBetween(two, one, 0.7);
        EXPECT_GE(v, 1.0);
        EXPECT_LE(v, 2.0);
    }
    // Equal bounds leave no range to draw from, so the result must be exact and not just close.
    EXPECT_EQ(ParticleCurve::randomBetween(one, one, 0.5), 1.0);
}

uint32_t bitsOf(float f)
{
    // Lets tests compare floats by their bits, because == takes 0.0 and -0.0 for equal.
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A curve taken as constant gives its value bit for bit at every place between samples once
// narrowed to float (0.9 is one whose double interpolation does not always give 0.9 back);
// one whose reads could round to another float, or whose samples differ, is not taken.
TEST(ParticleCurveTest, AConstantCurveReadsBackExactly)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 2^-52 above the midpoint between 1 and the float after it.
    const double nearMidpoint = 1.0 + 0x1p-24 + 0x1p-52;
    // Also not taken are 1e-40, which is below the smallest normal float, 1e40, which is too large
    // for a float, and values that are not finite.
    const struct {
        double value;
        bool constant;
    } cases[] = {
        {0.9, true},           {0.2, true},   {1.0, true},    {-3.0, true},  {0.0, true},
        {-0.0, true},          {1e20, true},  {2.0 / 3.0, true}, {nearMidpoint, false}, {1e-40, false},
        {1e40, false},         {inf, false},  {nan, false},
    };
    for (const auto& c : cases) {
        ParticleCurve curve;
        curve.fill(c.value);
        // Differs from the values in the table, so a call that reports success without setting the
        // result is caught.
        float value = 7.0f;
        ASSERT_EQ(curve.constantFloat(value), c.constant) << c.value;
        if (!c.constant)
            continue;
        EXPECT_EQ(bitsOf(value), bitsOf(float(c.value))) << c.value;
        // Tries 20001 times from 0 to 1 with both ends included. Time is computed as a float and
        // then widened, so the tested places carry float rounding.
        for (int k = 0; k <= 20000; ++k) {
            const float t = float(k) / 20000.0f;
            ASSERT_EQ(bitsOf(float(curve.evaluate(double(t)))), bitsOf(value)) << c.value << " at " << t;
        }
    }
    ParticleCurve ramp;
    ramp.fill(1.0);
    // One differing sample in the middle is enough to rule a curve out; looking at the ends would
    // miss it.
    ramp.samples[50] = 1.5;
    ParticleCurve zeros;
    zeros.fill(0.0);
    // Equal to its neighbours under ==, but with other bits. Taking the curve as constant would
    // lose the sign, so samples have to match exactly.
    zeros.samples[3] = -0.0;
    float value = 0.0f;
    EXPECT_FALSE(ramp.constantFloat(value));
    EXPECT_FALSE(zeros.constantFloat(value));
}

class ParticleDataManagerTest : public test::SceneDataFixture {
protected:
    ParticleDataManager effects{db, context};
};

TEST_F(ParticleDataManagerTest, LoadsEffectsFromPackagesAndReportsBrokenOnes)
{
    // The header announces one layer and the file ends there, so the entry exists in the package
    // but cannot load.
    Bytes cut = effectHeader(1);
    ASSERT_TRUE(build({file(".effect", "fire", effectHeader(1).append(layerBytes()).data),
                       file(".effect", "cut", cut.data)}));
    ResourceEntry<KzParticleData>& fire = effects.findOrCreate("fire").entry();
    ASSERT_TRUE(fire.loadHeader(nullptr));
    ASSERT_TRUE(fire.data());
    EXPECT_EQ(fire.data()->layers.size(), 1u);
    // A repeated load reports failure and logs that the data is there already; callers must not
    // read false as missing data.
    EXPECT_FALSE(fire.loadHeader(nullptr));
    EXPECT_TRUE(loggedContaining("Already in RAM"));

    ResourceEntry<KzParticleData>& broken = effects.findOrCreate("cut").entry();
    EXPECT_FALSE(broken.loadHeader(nullptr));
    EXPECT_FALSE(broken.data());
    // The effect's own name in these bytes is fire, so finding [cut] shows that the log names the
    // entry that failed.
    EXPECT_TRUE(loggedContaining("[cut]"));
    // After this the manager counts no entries, so the references taken above are not used again.
    effects.release();
    EXPECT_EQ(effects.count(), 0u);
}

TEST_F(ParticleDataManagerTest, CompileWritesThePlaceholderFile)
{
    const std::string path = folder.engine("fire.effect");
    ASSERT_TRUE(effects.compile("fire.xls", path.c_str(), "fire", 0, 0));
    // The output is a fixed text, with none of the effect's data in it.
    EXPECT_EQ(test::readText(folder, "fire.effect"),
              "Particle Data: This is dummy particle file. do not touch this file\n");
    // The folder in this path is not created by the test, so opening the file fails; compile()
    // must return false and log the full path.
    const std::string bad = folder.engine("missing\\fire.effect");
    EXPECT_FALSE(effects.compile("fire.xls", bad.c_str(), "fire", 0, 0));
    EXPECT_TRUE(logged("Particle: Can't open file [" + bad + "]"));
}

} // namespace
} // namespace qm
