/*
 * Runs qm-mkdata on small effect texts and checks either the effect it writes or the message it
 * refuses the text with. mkdata() stores the text as fire.txt and runs the tool on it; load()
 * reads the resulting fire.effect from the same folder, so it needs a successful mkdata() before
 * it. The tool's output is looked up in out.txt, both for expected messages and to explain an
 * unexpected failure.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/stream/MemoryStream.h"
#include "scene/particle/KzParticleData.h"
#include "support/ToolRun.h"

namespace qm {
namespace {

class ParticleEffectToolTest : public ::testing::Test {
protected:
    int mkdata(const std::string& text)
    {
        test::writeText(folder, "fire.txt", text);
        return test::runTool(folder, "qm-mkdata", "effect fire.txt fire.effect");
    }
    // Reading must consume exactly the file's size, so a reader and writer that disagree on the
    // length fail here. The check is EXPECT because gtest's ASSERT needs a function returning
    // void; callers therefore test the pointer before using it.
    std::unique_ptr<KzParticleData> load()
    {
        const std::string bytes = test::readText(folder, "fire.effect");
        MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
        std::unique_ptr<KzParticleData> effect;
        EXPECT_EQ(KzParticleData::readFromStream(in, effect), int32_t(bytes.size()));
        return effect;
    }
    test::TempFolder folder;
};

// An effect written by qm-mkdata from its text form reads back with what the text says.
TEST_F(ParticleEffectToolTest, EffectFromTextReadsBack)
{
    // The layers differ on purpose: flame leaves out "once" and must loop, while smoke has it and
    // must not.
    ASSERT_EQ(mkdata("# a camp fire\nname fire\nsound crackle\nmax 40\nreplace 1\nkillbox -1 0 -1 1 5 1\n"
                     "layer flame\n  texture Flame\n  sphere 0 0.5\n  velocity 0 1:3 0\n  lifetime 1 2\n"
                     "  emission 0:20\n  cycle 2 0.5\n  gravity 0.3\n  drag 1 3\n"
                     "  particle alpha 1:0\n  frames 4 0.25 1 10 20\n  columns 2 0.5\n  blend 2\n"
                     "layer smoke\n  once\n  quad 5\n"),
              0)
        << test::readText(folder, "out.txt");
    const auto effect = load();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->name, "fire");
    EXPECT_EQ(effect->sound, "crackle");
    EXPECT_EQ(effect->mode, KzParticleData::Emitters);
    EXPECT_EQ(effect->maxParticles, 40);
    EXPECT_EQ(effect->replaceMethod, 1);
    EXPECT_EQ(effect->killBoxMode, 1);
    // The killbox line gives the minimum corner first, then the maximum: -1 0 -1, then 1 5 1, so
    // the maximum's y is 5.
    EXPECT_EQ(effect->killBoxMax[1], 5.0f);
    ASSERT_EQ(effect->layers.size(), 2u);
    const ParticleLayerData& flame = effect->layers[0];
    EXPECT_EQ(flame.emitter.name, "flame");
    // The text says "Flame"; the name reads back in lower case.
    EXPECT_STREQ(flame.material.handles[MaterialDesc::Diffuse].name(), "flame");
    EXPECT_EQ(flame.emitter.shape, ParticleEmitterBlock::Sphere);
    EXPECT_EQ(flame.emitter.outerRadius, 0.5f);
    // "1:3" is a curve running from 1 at time 0 to 3 at time 1, whereas a plain number such as the
    // lifetime's 2 holds over the whole curve.
    EXPECT_DOUBLE_EQ(flame.emitter.velocity[1].evaluate(0.0), 1.0);
    EXPECT_DOUBLE_EQ(flame.emitter.velocity[1].evaluate(1.0), 3.0);
    EXPECT_DOUBLE_EQ(flame.emitter.lifetime[1].evaluate(0.5), 2.0);
    // Emission was given one value, "0:20", and it fills both curves: the first is halfway at 10,
    // the second ends at 20.
    EXPECT_DOUBLE_EQ(flame.emitter.emission[0].evaluate(0.5), 10.0);
    EXPECT_DOUBLE_EQ(flame.emitter.emission[1].evaluate(1.0), 20.0);
    EXPECT_EQ(flame.emitter.cycleDuration, 2.0f);
    EXPECT_EQ(flame.emitter.loop, 1);
    EXPECT_EQ(flame.motion.dragMode, 3);
    EXPECT_DOUBLE_EQ(flame.motion.curve(ParticleMotionBlock::Alpha).evaluate(1.0), 0.0);
    EXPECT_EQ(flame.motion.frameMode, 1);
    EXPECT_EQ(flame.motion.animationSpeedMax, 20.0f);
    EXPECT_EQ(flame.layout.frameCount, 4);
    EXPECT_EQ(flame.layout.columnCount, 2);
    EXPECT_EQ(flame.blendMode, 2u);
    EXPECT_EQ(effect->layers[1].emitter.loop, 0);
    EXPECT_EQ(effect->layers[1].layout.quadKind, 5);
}

TEST_F(ParticleEffectToolTest, CountsLifetimesAndEmissionsAtTheirBoundsAreWritten)
{
    // The limits are inclusive and hold for both signs: a lifetime of 3600 or -3600 passes, while
    // -3600.5 is refused in the test below.
    ASSERT_EQ(mkdata("max 10000\nlayer a\n  lifetime 3600 -3600\n  emission 0:1000000 -1000000\n"), 0)
        << test::readText(folder, "out.txt");
    const auto effect = load();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->maxParticles, KzParticleData::kMaxParticles);
    // The ramp's end has to arrive at the limit itself in the stored samples, not merely be
    // accepted as text.
    EXPECT_EQ(effect->layers.at(0).emitter.emission[0].samples[99], ParticleEmitterBlock::kMaxEmission);
}

TEST_F(ParticleEffectToolTest, BadTextIsRefusedWithItsLine)
{
    // Messages are matched as parts of the output, so a case may give only the beginning; the nan
    // case pins just the line number. "gravity" is refused here because no layer has been opened,
    // though it is valid inside one.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"name fire\nlayer a\n  glow 3\n", "line 3: unknown keyword glow"},
        {"gravity 1\n", "line 1: unknown keyword gravity"},
        {"layer a\n  cycle 0\n", "line 2: cycle duration must be positive"},
        {"layer a\n  velocity 1 2\n", "line 2: wrong number of values for velocity"},
        {"layer a\n  lifetime 1:x\n", "line 2: not a curve: 1:x"},
        {"timescale 1e30\n", "line 1: time scale out of range"},
        {"timescale nan\n", "line 1: "},
        {"max 2000000000\n", "line 1: max particles out of range (0..10000)"},
        {"max 1e30\n", "line 1: max particles out of range"},
        {"max -1\n", "line 1: max particles out of range"},
        {"layer a\n  lifetime 1e30\n", "line 2: lifetime out of range"},
        {"layer a\n  lifetime 1 -3600.5\n", "line 2: lifetime out of range"},
        {"layer a\n  emission 0:1e30\n", "line 2: emission out of range"},
    };
    for (const auto& c : cases) {
        // EXPECT lets the remaining cases run after a failure, and the streamed text tells which
        // one it was.
        EXPECT_NE(mkdata(c.text), 0) << c.text;
        EXPECT_NE(test::readText(folder, "out.txt").find(c.message), std::string::npos)
            << test::readText(folder, "out.txt");
    }
}

} // namespace
} // namespace qm
