/*
 * Checks, by drawing and reading back the middle pixel, the depth that two pixel shader
 * instructions write and the texels that mirror-once addressing selects. Coordinates travel as
 * shader constants, which the vertex shader copies to its outputs, so the whole quad samples one
 * point. In the depth test a red quad writes a computed depth and a green probe quad shows only if
 * it passes against that depth. In the mirror tests one coordinate at a time reads a four-texel
 * row, with mirror-clamp allowed and then withheld.
 */
#include <cstring>
#include <vector>

#include "GlFixture.h"

namespace qm::gfx::test {
namespace {

// Texture coordinate sets 0..2 are the constants c0..c2.
const char* const kCoordinates = "vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oT0, c0\nmov oT1, c1\nmov oT2, c2\n";
const char* const kProbe = "ps_2_0\nmov oC0, c5\n"; // green

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

// bindRow() uses fatal assertions, which need a void function and leave only the helper, not the
// calling test.
class GlTextureFixture : public GlFixture {
protected:
    // A one-row texture on stage 0 read with point filtering.
    void bindRow(const std::vector<std::uint32_t>& texels, TextureAddress addressU)
    {
        const auto width = static_cast<std::uint32_t>(texels.size());
        ASSERT_EQ(device->createTexture(width, 1, 1, 0, Format::A8R8G8B8, Pool::Managed, row), Result::Ok);
        LockedRect locked;
        ASSERT_EQ(row->lockRect(0, locked, nullptr, 0), Result::Ok);
        // One copy is enough because the texture has a single row, so the pitch plays no part.
        std::memcpy(locked.bits, texels.data(), width * 4);
        row->unlockRect(0);
        device->setTexture(0, row.get());
        device->setSamplerState(0, SamplerState::MinFilter, static_cast<std::uint32_t>(TextureFilter::Point));
        device->setSamplerState(0, SamplerState::MagFilter, static_cast<std::uint32_t>(TextureFilter::Point));
        device->setSamplerState(0, SamplerState::AddressU, static_cast<std::uint32_t>(addressU));
        device->setSamplerState(0, SamplerState::AddressV, static_cast<std::uint32_t>(TextureAddress::Clamp));
    }

    // Alpha is masked off so that the result compares directly with the 0xRRGGBB constants.
    std::uint32_t middle() { return pixel(readBackBuffer(), kSize / 2, kSize / 2) & 0xFFFFFF; }

    // Holds a reference to the bound texture for the length of the test, since the device is
    // handed a raw pointer.
    Ref<Texture> row;
};

// A depth written by the pixel shader decides whether a later quad at the probe depth shows.
struct DepthCase {
    const char* name;
    const char* shader;
    // The three sets are copied to c0, c1 and c2, which the vertex shader passes on as oT0 to oT2.
    float t0[4];
    float t1[4];
    float t2[4];
    float probe;
    std::uint32_t expected;
};

const char* const kTexM3x2Depth = "ps_1_3\ntex t0\ntexm3x2pad t1, t0\ntexm3x2depth t2, t0\nmov r0, c4\n";
const char* const kTexDepth = "ps_1_4\ntexcrd r5.rgb, t0\nphase\ntexdepth r5\nmov r0, c4\n";

// The stage 0 texture is white: texm3x2pad and texm3x2depth give z and w as the sums of the
// coordinates of t1 and t2. texdepth divides r5.x by r5.y.
const DepthCase kDepthCases[] = {
    {"texm3x2depth writes z / w: a nearer probe shows", kTexM3x2Depth, {}, {0.1f, 0.2f, 0, 0}, {1, 0, 0, 0}, 0.2f, kGreen},
    {"texm3x2depth writes z / w: a farther probe is hidden", kTexM3x2Depth, {}, {0.1f, 0.2f, 0, 0}, {1, 0, 0, 0}, 0.4f, kRed},
    {"texm3x2depth with w 0 writes the far plane", kTexM3x2Depth, {}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.9f, kGreen},
    {"texm3x2depth clamps z / w to 1", kTexM3x2Depth, {}, {3, 0, 0, 0}, {1, 0, 0, 0}, 0.9f, kGreen},
    {"texdepth writes r5.x / r5.y: a nearer probe shows", kTexDepth, {0.6f, 2, 0, 0}, {}, {}, 0.2f, kGreen},
    {"texdepth writes r5.x / r5.y: a farther probe is hidden", kTexDepth, {0.6f, 2, 0, 0}, {}, {}, 0.4f, kRed},
    {"texdepth with r5.y 0 writes the far plane", kTexDepth, {0, 0, 0, 0}, {}, {}, 0.9f, kGreen},
};

TEST_F(GlTextureFixture, TexM3x2DepthAndTexDepthWriteTheDepthTheModelSays)
{
    bindRow({0xFFFFFFFF}, TextureAddress::Clamp);
    device->setRenderState(RenderState::ZEnable, 1);
    device->setRenderState(RenderState::ZWriteEnable, 1);
    // With LessEqual a quad that writes depth 1 still passes against the cleared depth of 1.
    device->setRenderState(RenderState::ZFunc, static_cast<std::uint32_t>(Cmp::LessEqual));
    for (const DepthCase& c : kDepthCases) {
        // 24 floats are the registers c0 to c5, so c4 starts at index 16 and c5 at 20.
        std::vector<float> constants(24, 0.0f);
        std::memcpy(&constants[0], c.t0, sizeof c.t0);
        std::memcpy(&constants[4], c.t1, sizeof c.t1);
        std::memcpy(&constants[8], c.t2, sizeof c.t2);
        constants[16] = constants[19] = 1.0f; // c4 red
        constants[21] = constants[23] = 1.0f; // c5 green
        // Depth must be cleared for each case, or the depth left by the previous one would decide
        // the result.
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        // The quad lies at 0.5 but the shader replaces that: (0.1 + 0.2) / 1 and 0.6 / 2 both give
        // 0.3, so a probe at 0.2 shows and one at 0.4 is hidden. If the written depth were
        // ignored, the probe at 0.4 would show and those at 0.9 would be hidden.
        ASSERT_TRUE(drawQuad(kCoordinates, c.shader, constants, 0.5f)) << c.name;
        ASSERT_TRUE(drawQuad(kCoordinates, kProbe, constants, c.probe)) << c.name;
        EXPECT_EQ(middle(), c.expected) << c.name << ": " << std::hex << middle();
    }
}

// Four texels red, green, blue, white read at u through texld.
const char* const kRead = "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n";

struct MirrorCase {
    float u;
    std::uint32_t expected;
};

// Mirror once reflects -1..0 onto 0..1 and clamps beyond.
const MirrorCase kMirrorOnce[] = {{0.1f, kRed}, {-0.1f, kRed}, {-0.3f, kGreen}, {-0.6f, 0x0000FF}, {-0.9f, 0xFFFFFF},
                                  {1.6f, 0xFFFFFF}, {-1.6f, 0xFFFFFF}};

// The argument becomes the answer of the mirrorClamp() override, so both aliases share the helpers
// and differ only in whether the feature is allowed.
template <bool Allowed>
class GlMirrorFixture : public GlTextureFixture {
protected:
    bool mirrorClamp() const override { return Allowed; }

    std::uint32_t read(float u)
    {
        // Only c0 matters here, because the pixel shader reads just t0; 0.5 is the middle of the
        // single row.
        const std::vector<float> constants = {u, 0.5f, 0, 1};
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(drawQuad(kCoordinates, kRead, constants));
        return middle();
    }

    void readRow() { bindRow({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, TextureAddress::MirrorOnce); }
};

using GlMirrorClampTest = GlMirrorFixture<true>;
using GlMirrorFallbackTest = GlMirrorFixture<false>;

TEST_F(GlMirrorClampTest, MirrorOnceReflectsOnceAndClamps)
{
    // Each texel covers a quarter of the range: -0.3 reflects to 0.3, the second texel, green, and
    // -0.6 to 0.6, the third, blue. Both 1.6 and -1.6 end at the edge, on the white last texel.
    readRow();
    for (const MirrorCase& c : kMirrorOnce)
        EXPECT_EQ(read(c.u), c.expected) << c.u;
}

// Without mirror-clamp the fall-back agrees over -1..1; beyond, it repeats the mirror.
TEST_F(GlMirrorFallbackTest, MirrorOnceAgreesOverMinusOneToOne)
{
    readRow();
    for (const MirrorCase& c : kMirrorOnce) {
        if (c.u >= -1.0f && c.u <= 1.0f) {
            EXPECT_EQ(read(c.u), c.expected) << c.u;
        }
    }
    // A repeating mirror folds 1.6 back to 2 - 1.6 = 0.4, which is green, where clamping would
    // read white. This shows that the test really ran without mirror-clamp.
    EXPECT_EQ(read(1.6f), kGreen) << "the fall-back was not taken";
}

} // namespace
} // namespace qm::gfx::test
