/*
 * Checks the pixel shader 1.x instructions that compute texture coordinates or colours from
 * earlier reads. For each case, draw builds a full-screen quad and the shaders, sets up four
 * texture stages and sends the coordinate sets as vertex constants, which the vertex shader copies
 * to its texture coordinate outputs. The coordinates are therefore the same at each pixel, and the
 * middle pixel stands for the whole quad. The textures are a few flat colours, so the colour that
 * comes back tells where the read landed.
 */
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GlFixture.h"

namespace qm::gfx::test {
namespace {

const VertexElement kPositions[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    declEnd(),
};

// The texture coordinate sets are the constants c0..c3, the same over the whole screen.
const char* const kVertexShader =
    "vs_1_1\ndcl_position v0\nmov oPos, v0\nmov oT0, c0\nmov oT1, c1\nmov oT2, c2\nmov oT3, c3\n";

// These two values share a field with solid colours, so the colours 0x00000000 and 0x00000001
// cannot be used as solid textures.
constexpr std::uint32_t kQuadrants = 0; // a stage given this reads red, green / blue, white
constexpr std::uint32_t kCube = 1;      // faces +x red, -x green, +y blue, -y white, +z yellow, -z cyan

// The defaults let a case name only the leading members it needs. A stage left out of a case gets
// the quadrant texture with a zero matrix and zero luminance.
struct Stage {
    std::uint32_t texture = kQuadrants; // else a solid 0xAARRGGBB colour
    float bump[4] = {};                 // matrix 00, 01, 10, 11
    float luminance[2] = {};            // scale, offset
};

// Coordinate rows left out are zero. In texreg2ar, for example, the source colour 0xCC330000 has
// alpha 0.8 and red 0.2, so the read at (0.8, 0.2) lands in the green quadrant. In texm3x3spec the
// rows give the normal (0, 0, 1); the eye vector (1, 0, 0.2) reflects to 2 * 0.2 * (0, 0, 1) - (1,
// 0, 0.2) = (-1, 0, 0.2), whose largest part points to the green -x face. The texm3x3vspec case
// builds the same eye vector from the fourth components.
struct Case {
    const char* name;
    const char* shader;
    float coords[4][4];
    Stage stages[4];
    std::uint32_t expected; // 0xRRGGBB
};

class GlTextureAddressingTest : public GlFixture {
protected:
    Ref<BaseTexture> cube()
    {
        // The index into this list is cast to CubeFace, so the order must match that enumeration.
        // Each face is a single texel, so a direction only has to pick the right face.
        const std::uint32_t faces[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF};
        Ref<CubeTexture> t;
        EXPECT_EQ(device->createCubeTexture(1, 1, 0, Format::A8R8G8B8, Pool::Managed, t), Result::Ok);
        for (std::uint32_t f = 0; f < 6; ++f) {
            LockedRect locked;
            EXPECT_EQ(t->lockRect(static_cast<CubeFace>(f), 0, locked, nullptr, 0), Result::Ok);
            std::memcpy(locked.bits, &faces[f], 4);
            t->unlockRect(static_cast<CubeFace>(f), 0);
        }
        // The returned Ref needs a reference of its own, because `t` drops its one when the
        // function ends.
        return Ref<BaseTexture>(t.get());
    }

    Ref<BaseTexture> texture(std::uint32_t solid)
    {
        if (solid == kCube)
            return cube();
        // The quadrant texture is 2x2; a solid colour needs one texel.
        const std::uint32_t edge = solid == kQuadrants ? 2 : 1;
        const std::uint32_t quadrants[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        Ref<Texture> t;
        EXPECT_EQ(device->createTexture(edge, edge, 1, 0, Format::A8R8G8B8, Pool::Managed, t), Result::Ok);
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked, nullptr, 0), Result::Ok);
        // Row y of the quadrants starts at entry y * 2, so row 1 copies blue and white. A solid
        // colour has one row of 4 bytes, taken straight from the argument.
        for (std::uint32_t y = 0; y < edge; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * static_cast<std::uint32_t>(locked.pitch),
                        solid == kQuadrants ? &quadrants[y * 2] : &solid, edge * 4);
        t->unlockRect(0);
        return Ref<BaseTexture>(t.get());
    }

    void setStage(std::uint32_t i, const Stage& stage)
    {
        // The member keeps a reference for as long as the case runs; the device is given the plain
        // pointer.
        textures.push_back(texture(stage.texture));
        device->setTexture(i, textures.back().get());
        // Point filtering returns one texel unblended, and clamping keeps a coordinate beyond 1 on
        // the edge texel where wrapping would bring it round to the other side.
        device->setSamplerState(i, SamplerState::MinFilter, static_cast<std::uint32_t>(TextureFilter::Point));
        device->setSamplerState(i, SamplerState::MagFilter, static_cast<std::uint32_t>(TextureFilter::Point));
        device->setSamplerState(i, SamplerState::AddressU, static_cast<std::uint32_t>(TextureAddress::Clamp));
        device->setSamplerState(i, SamplerState::AddressV, static_cast<std::uint32_t>(TextureAddress::Clamp));
        // The order must match Stage::bump, as the loop pairs the two by index.
        const TextureStageState matrix[] = {TextureStageState::BumpEnvMat00, TextureStageState::BumpEnvMat01,
                                            TextureStageState::BumpEnvMat10, TextureStageState::BumpEnvMat11};
        for (int k = 0; k < 4; ++k)
            device->setTextureStageState(i, matrix[k], std::bit_cast<std::uint32_t>(stage.bump[k]));
        // Texture stage states take 32-bit integers, so a float is passed as its bit pattern: 1.0f
        // goes in as 0x3F800000, not as 1.
        device->setTextureStageState(i, TextureStageState::BumpEnvLScale, std::bit_cast<std::uint32_t>(stage.luminance[0]));
        device->setTextureStageState(i, TextureStageState::BumpEnvLOffset, std::bit_cast<std::uint32_t>(stage.luminance[1]));
    }

    // The colour the pixel shader gives the middle of the screen.
    std::uint32_t draw(const Case& c)
    {
        const float corners[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, -1, 0.5f};
        Ref<VertexBuffer> buffer;
        EXPECT_EQ(device->createVertexBuffer(sizeof corners, usage::WriteOnly, 0, Pool::Managed, buffer), Result::Ok);
        void* data = nullptr;
        EXPECT_EQ(buffer->lock(0, 0, data, 0), Result::Ok);
        std::memcpy(data, corners, sizeof corners);
        buffer->unlock();
        Ref<VertexDeclaration> declaration;
        EXPECT_EQ(device->createVertexDeclaration(kPositions, declaration), Result::Ok);
        Ref<VertexShader> vs;
        Ref<PixelShader> ps;
        EXPECT_EQ(device->createVertexShader(assemble(kVertexShader), vs), Result::Ok);
        const Result made = device->createPixelShader(assemble(c.shader), ps);
        EXPECT_EQ(made, Result::Ok) << c.name;
        // A refused shader ends this case only. No case expects 0x00DEAD, so the comparison in the
        // test fails as well, and the next case still runs.
        if (made != Result::Ok)
            return 0xDEAD;
        // Drops the references of the previous case; the device's own bindings hold those textures
        // until setStage replaces them.
        textures.clear();
        // All four stages are set even when the shader uses fewer, so no matrix or luminance
        // carries over from the case before.
        for (std::uint32_t i = 0; i < 4; ++i)
            setStage(i, c.stages[i]);
        device->setVertexDeclaration(declaration.get());
        device->setStreamSource(0, buffer.get(), 0, 12);
        device->setVertexShader(vs.get());
        device->setPixelShader(ps.get());
        // Each coordinate set fills one register, so the four rows become c0..c3 of the vertex
        // shader.
        device->setVertexShaderConstantF(0, &c.coords[0][0], 4);
        device->setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_EQ(device->beginScene(), Result::Ok);
        EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
        EXPECT_EQ(device->endScene(), Result::Ok);
        return pixel(readBackBuffer(), kSize / 2, kSize / 2) & 0xFFFFFF;
    }

    std::vector<Ref<BaseTexture>> textures;
};

bool near(std::uint32_t a, std::uint32_t b)
{
    // The allowance of one step per channel covers rounding of values such as 0.5, which lies
    // between 0x7F and 0x80.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1)
            return false;
    return true;
}

// Also fills the stages whose texture is never sampled, such as those of the pad instructions.
const Stage kQuad{};
// Read as (1, 1, 1), so a dot product with it is the sum of a coordinate row: (0.3, 0.5, 0) gives
// 0.8 and (0.1, 0.1, 0) gives 0.2, which is a point in the green quadrant.
const Stage kWhite{0xFFFFFFFF};
// Only matrix entry 00 is set, so the first bump component moves u and v stays put. A red of 0x80
// is about 0.5, which takes u from 0.25 to 0.75, out of the red quadrant into the green one.
const Stage kBumpRight{kQuadrants, {1.0f, 0.0f, 0.0f, 0.0f}};

// Coordinates pick a quadrant of the 2x2 texture: red (u, v < 0.5), green (u >= 0.5, v < 0.5),
// blue (u < 0.5, v >= 0.5). Each instruction moves the coordinates or makes the colour itself.
const Case kCases[] = {
    {"texbem moves the coordinates by the matrix times the bump texel",
     "ps_1_1\ntex t0\ntexbem t1, t0\nmov r0, t1\n",
     {{0.5f, 0.5f, 0, 0}, {0.25f, 0.25f, 0, 0}},
     {{0xFF800000}, kBumpRight},
     0x00FF00},
    {"texbeml scales the read by the bump texel's luminance",
     "ps_1_1\ntex t0\ntexbeml t1, t0\nmov r0, t1\n",
     {{0.5f, 0.5f, 0, 0}, {0.25f, 0.25f, 0, 0}},
     {{0xFF800000}, {kQuadrants, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.5f}}},
     0x008000},
    {"texreg2ar reads at the alpha and red channels",
     "ps_1_1\ntex t0\ntexreg2ar t1, t0\nmov r0, t1\n",
     {{0.5f, 0.5f, 0, 0}},
     {{0xCC330000}, kQuad},
     0x00FF00},
    {"texreg2gb reads at the green and blue channels",
     "ps_1_1\ntex t0\ntexreg2gb t1, t0\nmov r0, t1\n",
     {{0.5f, 0.5f, 0, 0}},
     {{0xFF0033CC}, kQuad},
     0x0000FF},
    {"texm3x2pad and texm3x2tex read at two dot products",
     "ps_1_1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2\n",
     {{0.5f, 0.5f, 0, 0}, {0.3f, 0.5f, 0, 0}, {0.1f, 0.1f, 0, 0}},
     {kWhite, kQuad, kQuad},
     0x00FF00},
    {"texm3x3 gives the three dot products as a colour",
     "ps_1_2\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3 t3, t0\nmov r0, t3\n",
     {{0.5f, 0.5f, 0, 0}, {0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 1.0f, 0}},
     {kWhite, kQuad, kQuad, kQuad},
     0x8040FF},
    {"texdp3 gives the dot product in every channel",
     "ps_1_2\ntex t0\ntexdp3 t1, t0\nmov r0, t1\n",
     {{0.5f, 0.5f, 0, 0}, {0.25f, 0.25f, 0, 0}},
     {kWhite, kQuad},
     0x808080},
    {"texdp3tex reads at the dot product",
     "ps_1_2\ntex t0\ntexdp3tex t1, t0\nmov r0, t1\n",
     {{0.5f, 0.5f, 0, 0}, {0.5f, 0.3f, 0, 0}},
     {kWhite, kQuad},
     0x00FF00},
    {"bem moves coordinates by the destination stage's matrix",
     "ps_1_4\ntexcrd r0.xyz, t0\ntexcrd r1.xyz, t1\nbem r2.xy, r0, r1\nphase\ntexld r2, r2\nmov r0, r2\n",
     {{0.25f, 0.25f, 0, 0}, {0.5f, 0, 0, 0}},
     {kQuad, kQuad, kBumpRight},
     0x00FF00},
    {"texm3x3tex reads a cube map in the direction of the three rows",
     "ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3tex t3, t0\nmov r0, t3\n",
     {{0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, -1.0f, 0}},
     {kWhite, kQuad, kQuad, {kCube}},
     0x00FFFF},
    {"texm3x3spec reflects a constant eye vector about the rows' normal",
     "ps_1_1\ndef c0, 1, 0, 0.2, 0\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3spec t3, t0, c0\nmov r0, t3\n",
     {{0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1.0f, 0}},
     {kWhite, kQuad, kQuad, {kCube}},
     0x00FF00},
    {"texm3x3vspec takes the eye vector from the rows' fourth components",
     "ps_1_1\ntex t0\ntexm3x3pad t1, t0\ntexm3x3pad t2, t0\ntexm3x3vspec t3, t0\nmov r0, t3\n",
     {{0.5f, 0.5f, 0, 0}, {0, 0, 0, 1.0f}, {0, 0, 0, 0}, {0, 0, 1.0f, 0.2f}},
     {kWhite, kQuad, kQuad, {kCube}},
     0x00FF00},
};

TEST_F(GlTextureAddressingTest, Model1AddressingInstructionsReadWhereTheModelSays)
{
    // A mismatch is reported with the case's name and the colour read, and the loop goes on to the
    // remaining cases.
    for (const Case& c : kCases) {
        const std::uint32_t color = draw(c);
        EXPECT_TRUE(near(color, c.expected)) << c.name << ": " << std::hex << color;
    }
}

} // namespace
} // namespace qm::gfx::test
