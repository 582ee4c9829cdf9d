/*
 * Draws with small shader programs on a device set to shader model 3 and compares the middle pixel
 * with a colour worked out beforehand. The test binds a two-level texture once, then runs each
 * entry of the case table through draw, which clears, draws by way of the fixture and reads back.
 * The cases share the constants c0..c3, so changing one of those changes many expected colours;
 * shaders that need other values define them from c4 up.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GlFixture.h"
#include "platform/gfx/DeviceState.h"

namespace qm::gfx::test {
namespace {

// Writes a position and no colour, so the pixel shaders paired with it work from constants and the
// texture alone.
const char* const kPlainVertex = "vs_2_0\ndcl_position v0\nmov oPos, v0\n";
// Passes on the colour a vertex shader wrote to its colour output, which makes the vertex stage's
// result visible in the pixel.
const char* const kColorPixel = "ps_3_0\ndcl_color v0\nmov oC0, v0\n";

// Constants c0..c3 of both stages.
const float kConstants[4][4] = {{0.5f, 0.5f, 0.5f, 1}, {1, 0, 1, 0}, {0.25f, 0.25f, 0.25f, 0}, {0.35f, 0, 0, 0}};

// The expected colours follow from kConstants. Comparing c1 > c0 gives the predicate (true, false,
// true, false), so the first case replaces red and blue of 0.5 grey by 1: 0xFF80FF. Negated and
// swizzled as xxyy it is (false, false, true, true), so only blue gains 0.25: 0.75, or 0xBF. The
// breakp loop adds 0.1 until red reaches 0.35, which happens at 0.4, or 0x66; running all ten
// rounds would give full red.
struct Case {
    const char* name;
    const char* vertex;
    const char* pixel;
    std::uint32_t expected; // 0xRRGGBB in the middle of the screen
};

// Texture reads see a 2x2 texture whose first level is red and whose second is green.
const Case kCases[] = {
    {"setp compares per component and a predicated mov writes where it holds", kPlainVertex,
     "ps_3_0\nmov r0, c0\nsetp_gt p0, c1, c0\n(p0) mov r0, c1\nmov oC0, r0\n", 0xFF80FF},
    {"a negated, swizzled predicate selects the other components", kPlainVertex,
     "ps_3_0\nmov r0, c0\nsetp_gt p0, c1, c0\n(!p0.xxyy) add r0, r0, c2\nmov oC0, r0\n", 0x8080BF},
    {"a predicated texkill discards only for the components the predicate selects", kPlainVertex,
     "ps_3_0\nmov r0, -c0.x\nsetp_gt p0, c1, c0\n(p0.y) texkill r0\nmov oC0, c1\n", 0xFF00FF},
    {"a predicated texkill discards where a selected component is negative", kPlainVertex,
     "ps_3_0\nmov r0, -c0.x\nsetp_gt p0, c1, c0\n(p0.x) texkill r0\nmov oC0, c1\n", 0x000000},
    {"breakp leaves a loop as soon as the predicate holds", kPlainVertex,
     "ps_3_0\ndefi i0, 10, 0, 0, 0\ndef c4, 0.1, 0, 0, 0\nmov r0, c4.y\nrep i0\nadd r0, r0, c4\nsetp_ge p0, r0.x, c3.x\n"
     "breakp p0.x\nendrep\nmov oC0, r0\n",
     0x660000},
    {"if takes a predicate component", kPlainVertex,
     "ps_3_0\nsetp_lt p0, c2, c0\nmov r0, c1.y\nif !p0.z\nmov r0, c1\nelse\nmov r0, c2\nendif\nmov oC0, r0\n", 0x404040},
    {"call runs a subroutine that writes the caller's registers, each time", kPlainVertex,
     "ps_3_0\nmov r0, c1.y\ncall l1\ncall l1\nmov oC0, r0\nret\nlabel l1\nadd r0, r0, c2\nret\n", 0x808080},
    {"subroutines call subroutines", kPlainVertex,
     "ps_3_0\nmov r0, c1.y\ncall l2\nmov oC0, r0\nret\nlabel l2\nadd r0, r0, c2\ncall l3\nret\nlabel l3\nadd r0.x, r0.x, c0.x\nret\n",
     0xBF4040},
    {"callnz calls on a true boolean constant or predicate only", kPlainVertex,
     "ps_3_0\ndefb b0, true\ndefb b1, false\nmov r0, c1.y\ncallnz l1, b0\ncallnz l2, b1\nsetp_gt p0, c1, c0\n"
     "callnz l3, !p0.y\nmov oC0, r0\nret\nlabel l1\nadd r0.x, r0.x, c0.x\nret\nlabel l2\nadd r0.y, r0.y, c0.y\nret\n"
     "label l3\nadd r0.z, r0.z, c2.z\nret\n",
     0x800040},
    {"texldl reads the level w names", kPlainVertex,
     "ps_3_0\ndcl_2d s0\ndef c4, 0.5, 0.5, 0, 1\nmov r1, c4\ntexldl r0, r1, s0\nmov oC0, r0\n", 0x00FF00},
    {"texldd picks the level from large gradients", kPlainVertex,
     "ps_3_0\ndcl_2d s0\ndef c4, 0.5, 0.5, 0, 0\ndef c5, 1, 0, 0, 0\ndef c6, 0, 1, 0, 0\nmov r1, c4\ntexldd r0, r1, s0, c5, c6\n"
     "mov oC0, r0\n",
     0x00FF00},
    {"texldd keeps the first level for small gradients", kPlainVertex,
     "ps_3_0\ndcl_2d s0\ndef c4, 0.5, 0.5, 0, 0\ndef c5, 0.01, 0, 0, 0\nmov r1, c4\ntexldd r0, r1, s0, c5, c5.yxzw\nmov oC0, r0\n",
     0xFF0000},
    {"a vertex shader reads its own sampler with texldl",
     "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\ndcl_2d s0\ndef c4, 0.5, 0.5, 0, 1\ntexldl r0, c4, s0\nmov o1, r0\n"
     "mov o0, v0\n",
     kColorPixel, 0x00FF00},
    {"vertex shaders predicate and call too",
     "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\nmov o0, v0\nmov r0, c0\nsetp_gt p0, c1, c0\n"
     "(p0) mov r0, c1.y\ncall l0\nmov o1, r0\nret\nlabel l0\nadd r0.y, r0.y, c2.y\nret\n",
     kColorPixel, 0x00BF00},
};

bool near(std::uint32_t a, std::uint32_t b)
{
    // Compares blue, green and red and ignores the top byte. One step of difference is allowed
    // because 0.5 * 255 is 127.5, which may come back as 0x7F or 0x80.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1)
            return false;
    return true;
}

class GlShaderModel3Test : public GlFixture {
protected:
    // SetUp asks for this before it creates the device, so the override already holds when the
    // shaders are made.
    std::uint32_t shaderModel() const override { return 3; }

    // Level 0 red, level 1 green, read with point filters on pixel sampler 0 and vertex sampler 0.
    void bindLevels()
    {
        EXPECT_EQ(device->createTexture(2, 2, 2, 0, Format::A8R8G8B8, Pool::Managed, levels), Result::Ok);
        const std::uint32_t colors[] = {0xFFFF0000, 0xFF00FF00};
        for (std::uint32_t level = 0; level < 2; ++level) {
            LockedRect locked;
            ASSERT_EQ(levels->lockRect(level, locked, nullptr, 0), Result::Ok);
            // The edge halves with each level: 2 >> 0 is 2 texels, 2 >> 1 is 1.
            const std::uint32_t edge = 2 >> level;
            for (std::uint32_t y = 0; y < edge; ++y)
                for (std::uint32_t x = 0; x < edge; ++x)
                    std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch) + x * 4,
                                &colors[level], 4);
            levels->unlockRect(level);
        }
        // The vertex stage has a sampler index of its own, so the texture is bound twice. With a
        // point mip filter a read takes one level whole, giving pure red or pure green and no
        // blend. For texldd, a gradient of 1 spans two texels of the 2x2 level, and log2(2) picks
        // level 1; 0.01 spans 0.02 texels and stays on level 0.
        for (std::uint32_t stage : {0u, DeviceState::kVertexSamplerStage}) {
            EXPECT_EQ(device->setTexture(stage, levels.get()), Result::Ok);
            for (SamplerState s : {SamplerState::MinFilter, SamplerState::MagFilter, SamplerState::MipFilter})
                EXPECT_EQ(device->setSamplerState(stage, s, static_cast<std::uint32_t>(TextureFilter::Point)), Result::Ok);
        }
    }

    std::uint32_t draw(const Case& c)
    {
        // Black is what a case shows when texkill discards its pixel, and depth goes back to 1.0,
        // behind the quad at 0.5.
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        // The 4x4 table is contiguous, so its 16 floats become the four registers that drawQuad
        // sets in both stages.
        const std::vector<float> constants(&kConstants[0][0], &kConstants[0][0] + 16);
        EXPECT_TRUE(drawQuad(c.vertex, c.pixel, constants)) << c.name;
        return pixel(readBackBuffer(), kSize / 2, kSize / 2) & 0xFFFFFF;
    }

    Ref<Texture> levels;
};

TEST_F(GlShaderModel3Test, PredicationSubroutinesAndExplicitLevelsDrawAsTheModelSays)
{
    // Once is enough, since drawing a case changes neither the textures nor the sampler states.
    bindLevels();
    for (const Case& c : kCases) {
        const std::uint32_t color = draw(c);
        EXPECT_TRUE(near(color, c.expected)) << c.name << ": " << std::hex << color;
    }
}

} // namespace
} // namespace qm::gfx::test
