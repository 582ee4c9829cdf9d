/*
 * Checks the fixed-function pipeline one feature at a time by drawing a quad over the whole target
 * and reading its middle pixel. A test sets lighting, textures, stages or fog first, then calls
 * drawQuad, which clears, uploads and draws, and finally compares the colour from centre(). State
 * set on the device stays between draws, so several tests draw twice with one setting changed to
 * show what that setting does. Lighting is left on unless a test calls unlit().
 */
#include <bit>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "GlFixture.h"

namespace qm::gfx::test {
namespace {

// A full-target quad in clip space (identity transforms) facing the camera.
struct Vertex {
    // Offsets are 0, 12, 24, 28 and 36, for a stride of 44 bytes, and kElements repeats them by
    // hand. The two coordinate sets differ only in the usage index, 0 or 1.
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t color;
    float u0, v0;
    float u1, v1;
};

const VertexElement kElements[] = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Float3, DeclMethod::Default, DeclUsage::Normal, 0},
    {0, 24, DeclType::Color, DeclMethod::Default, DeclUsage::Color, 0},
    {0, 28, DeclType::Float2, DeclMethod::Default, DeclUsage::TexCoord, 0},
    {0, 36, DeclType::Float2, DeclMethod::Default, DeclUsage::TexCoord, 1},
    declEnd(),
};

// Compares blue, green and red one by one and ignores the top byte. The small tolerance covers
// rounding: a half may come out as 127 or 128.
bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance)
            return false;
    }
    return true;
}

class GlFixedFunctionTest : public GlFixture {
protected:
    // A point-sampled texture of `width` x 1 texels.
    Ref<Texture> texture(std::initializer_list<std::uint32_t> texels)
    {
        // EXPECT is used here because a failing ASSERT returns without a value, which only a void
        // function allows.
        Ref<Texture> t;
        EXPECT_EQ(device->createTexture(static_cast<std::uint32_t>(texels.size()), 1, 1, 0, Format::A8R8G8B8,
                                        Pool::Managed, t),
                  Result::Ok);
        LockedRect locked;
        EXPECT_EQ(t->lockRect(0, locked, nullptr, 0), Result::Ok);
        // One copy is enough as the texture has a single row, so the pitch plays no part. The
        // filter is not set here but in stage(), which a test therefore has to call as well.
        std::memcpy(locked.bits, texels.begin(), texels.size() * 4);
        EXPECT_EQ(t->unlockRect(0), Result::Ok);
        return t;
    }

    // Gives colour and alpha the same two arguments. By default alpha just takes that of arg1,
    // whatever the colour operation is.
    void stage(std::uint32_t i, TextureOp colorOp, std::uint32_t arg1, std::uint32_t arg2, TextureOp alphaOp = TextureOp::SelectArg1)
    {
        device->setTextureStageState(i, TextureStageState::ColorOp, static_cast<std::uint32_t>(colorOp));
        device->setTextureStageState(i, TextureStageState::ColorArg1, arg1);
        device->setTextureStageState(i, TextureStageState::ColorArg2, arg2);
        device->setTextureStageState(i, TextureStageState::AlphaOp, static_cast<std::uint32_t>(alphaOp));
        device->setTextureStageState(i, TextureStageState::AlphaArg1, arg1);
        device->setTextureStageState(i, TextureStageState::AlphaArg2, arg2);
        // Sets all eight samplers on each call, so it does not matter which stage is being set up.
        // Point filtering keeps the two texels of a test texture from mixing.
        for (std::uint32_t s = 0; s < 8; ++s) {
            device->setSamplerState(s, SamplerState::MinFilter, static_cast<std::uint32_t>(TextureFilter::Point));
            device->setSamplerState(s, SamplerState::MagFilter, static_cast<std::uint32_t>(TextureFilter::Point));
        }
    }

    // Draws the quad with every vertex of `color` and texture coordinates (u0, 0.5), (u1, 0.5).
    void drawQuad(std::uint32_t color, float u0 = 0.25f, float u1 = 0.25f, float z = 0.5f)
    {
        // All four corners carry the same coordinates, so the whole quad reads one texel. In a
        // texture two texels wide, 0.25 is the centre of the first and 0.75 that of the second.
        // The normals point along -z, against a light that shines along +z.
        const Vertex quad[] = {{-1, 1, z, 0, 0, -1, color, u0, 0.5f, u1, 0.5f},
                               {1, 1, z, 0, 0, -1, color, u0, 0.5f, u1, 0.5f},
                               {-1, -1, z, 0, 0, -1, color, u0, 0.5f, u1, 0.5f},
                               {1, -1, z, 0, 0, -1, color, u0, 0.5f, u1, 0.5f}};
        ASSERT_EQ(device->createVertexBuffer(sizeof quad, usage::WriteOnly, 0, Pool::Managed, buffer_), Result::Ok);
        void* data = nullptr;
        ASSERT_EQ(buffer_->lock(0, 0, data, 0), Result::Ok);
        std::memcpy(data, quad, sizeof quad);
        ASSERT_EQ(buffer_->unlock(), Result::Ok);
        ASSERT_EQ(device->createVertexDeclaration(kElements, declaration_), Result::Ok);
        device->setVertexDeclaration(declaration_.get());
        device->setStreamSource(0, buffer_.get(), 0, sizeof(Vertex));
        device->setRenderState(RenderState::CullMode, static_cast<std::uint32_t>(Cull::None));
        // Clearing here lets a test call drawQuad repeatedly: the depth and colour of the quad
        // before cannot affect the next one.
        device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(device->beginScene(), Result::Ok);
        EXPECT_EQ(device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Result::Ok);
        ASSERT_EQ(device->endScene(), Result::Ok);
    }

    std::uint32_t centre() { return pixel(readBackBuffer(), kSize / 2, kSize / 2) & 0xFFFFFF; }

    // Has to be called before drawQuad in tests that expect the vertex colour, since drawQuad
    // leaves the lighting state alone.
    void unlit() { device->setRenderState(RenderState::Lighting, 0); }

    Ref<VertexBuffer> buffer_;
    Ref<VertexDeclaration> declaration_;
};

TEST_F(GlFixedFunctionTest, LightingWithoutLightsDrawsBlack)
{
    // Lighting is still on here, so the white vertices must not show through.
    drawQuad(0xFFFFFFFF);
    EXPECT_EQ(centre(), 0x000000u);
}

TEST_F(GlFixedFunctionTest, StageOneModulatesALightmapThroughItsOwnCoordinates)
{
    unlit();
    auto white = texture({0xFFFFFFFF, 0xFFFFFFFF});
    auto light = texture({0xFF808080, 0xFF000000}); // grey where set 1 points, black where set 0 does
    device->setTexture(0, white.get());
    device->setTexture(1, light.get());
    stage(0, TextureOp::SelectArg1, texarg::Texture, texarg::Diffuse);
    // Stage 0 passes the white texel on as the current colour, and stage 1 multiplies it by the
    // lightmap, so the result is the lightmap texel itself.
    stage(1, TextureOp::Modulate, texarg::Current, texarg::Texture);
    device->setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    // Set 0 points at the second texel and set 1 at the first. Only the index set on stage 1
    // decides between grey and black, as the vertices stay the same for both draws.
    drawQuad(0xFFFFFFFF, 0.75f, 0.25f);
    EXPECT_EQ(centre(), 0x808080u);
    device->setTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    drawQuad(0xFFFFFFFF, 0.75f, 0.25f);
    EXPECT_EQ(centre(), 0x000000u) << "set 0 reads the black texel";
}

TEST_F(GlFixedFunctionTest, ACount2TextureTransformMovesTheCoordinates)
{
    unlit();
    auto t = texture({0xFFFF0000, 0xFF00FF00});
    device->setTexture(0, t.get());
    stage(0, TextureOp::SelectArg1, texarg::Texture, texarg::Diffuse);
    Matrix shift = Matrix::identity();
    // With u = 0.25 the new u is 0.25 + 1 * 0.5 = 0.75, which moves the lookup from the red texel
    // to the green one.
    shift.m[2][0] = 0.5f; // (u, v, 1, 0): the third row translates two-value coordinates
    device->setTransform(TransformSlot::Texture0, shift);
    drawQuad(0xFFFFFFFF, 0.25f);
    EXPECT_EQ(centre(), 0xFF0000u) << "without the flags the transform is not applied";
    device->setTextureStageState(0, TextureStageState::TextureTransformFlags, ttf::Count2);
    drawQuad(0xFFFFFFFF, 0.25f);
    EXPECT_EQ(centre(), 0x00FF00u);
}

TEST_F(GlFixedFunctionTest, ADirectionalLightShowsTheMaterial)
{
    Material m;
    m.diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
    device->setMaterial(m);
    // Without this the diffuse colour could be taken from the vertices, which are black in this
    // test.
    device->setRenderState(RenderState::DiffuseMaterialSource, static_cast<std::uint32_t>(MaterialColorSource::Material));
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    // The light runs straight against the normal, so the cosine is 1 and the material shows at
    // full strength: 0.5, 0.25 and 1 become 0x80, 0x40 and 0xFF.
    l.direction = {0.0f, 0.0f, 1.0f};
    device->setLight(0, l);
    device->lightEnable(0, true);
    drawQuad(0xFF000000);
    EXPECT_TRUE(near(centre(), 0x8040FF)) << std::hex << centre();
    device->setRenderState(RenderState::Ambient, 0xFF404040);
    device->lightEnable(0, false);
    drawQuad(0xFF000000);
    EXPECT_EQ(centre(), 0x000000u) << "ambient light times a black material ambient";
}

TEST_F(GlFixedFunctionTest, ATempResultFeedsALaterAdd)
{
    unlit();
    device->setRenderState(RenderState::TextureFactor, 0xFF402000);
    stage(0, TextureOp::SelectArg1, texarg::TFactor, texarg::Diffuse);
    // Stage 0 now writes the factor to the temporary register and leaves the current colour as the
    // vertex colour. Stage 1 adds the two: 0x000080 + 0x402000 = 0x402080. The blue part would be
    // missing if stage 0 had overwritten the current colour.
    device->setTextureStageState(0, TextureStageState::ResultArg, texarg::Temp);
    stage(1, TextureOp::Add, texarg::Current, texarg::Temp);
    drawQuad(0xFF000080);
    EXPECT_EQ(centre(), 0x402080u);
}

TEST_F(GlFixedFunctionTest, LinearTableFogMixesTowardsTheFogColour)
{
    unlit();
    device->setRenderState(RenderState::FogEnable, 1);
    device->setRenderState(RenderState::FogTableMode, static_cast<std::uint32_t>(FogMode::Linear));
    const float start = 0.0f;
    const float end = 1.0f;
    // Fog distances are floats handed over as bit patterns, because render states hold 32-bit
    // integers.
    device->setRenderState(RenderState::FogStart, std::bit_cast<std::uint32_t>(start));
    device->setRenderState(RenderState::FogEnd, std::bit_cast<std::uint32_t>(end));
    device->setRenderState(RenderState::FogColor, 0xFF0000FF);
    // The share of the quad's own colour is (end - depth) / (end - start) = 0.5. White mixed with
    // blue then keeps full blue and half of red and green, 0x8080FF.
    drawQuad(0xFFFFFFFF, 0.25f, 0.25f, 0.5f); // depth 0.5: half fog
    EXPECT_TRUE(near(centre(), 0x8080FF)) << std::hex << centre();

    // Fog follows a model 2 pixel shader as well.
    Ref<PixelShader> shader;
    ASSERT_EQ(device->createPixelShader(assemble("ps_2_0\nmov oC0, c0\n"), shader), Result::Ok);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->setPixelShaderConstantF(0, white, 1);
    device->setPixelShader(shader.get());
    // The vertices are black, so any white must come from the shader constant. Three quarters of
    // 255 is 191, or 0xBF, in red and green.
    drawQuad(0xFF000000, 0.25f, 0.25f, 0.25f); // depth 0.25: a quarter fog
    EXPECT_TRUE(near(centre(), 0xBFBFFF)) << std::hex << centre();
}

TEST_F(GlFixedFunctionTest, AClipPlaneCutsTheQuad)
{
    unlit();
    // A point is kept when its dot product with the plane, taking w as 1, is not negative. Column
    // 8 lies at x of about -0.73 and is cut, column 56 at about 0.77 and stays.
    const float keepRight[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // x >= 0 in world space
    ASSERT_EQ(device->setClipPlane(0, keepRight), Result::Ok);
    // The value is a bit mask, and bit 0 stands for plane 0. Setting it to 0 further down brings
    // back the left half although the plane itself is still set.
    device->setRenderState(RenderState::ClipPlaneEnable, 1);
    drawQuad(0xFF00FF00);
    const auto pixels = readBackBuffer();
    EXPECT_EQ(pixel(pixels, 8, 32) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(pixel(pixels, 56, 32) & 0xFFFFFF, 0x00FF00u);
    device->setRenderState(RenderState::ClipPlaneEnable, 0);
    drawQuad(0xFF00FF00);
    const auto all = readBackBuffer();
    EXPECT_EQ(pixel(all, 8, 32) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(all, 56, 32) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(GlFixedFunctionTest, TheCapsTellWhatIsBuilt)
{
    Caps caps;
    ASSERT_EQ(device->getDeviceCaps(caps), Result::Ok);
    // These counts are fixed by the test, so a change in the supported stages, textures, lights or
    // planes has to be made here too. stage() also relies on there being eight samplers.
    EXPECT_EQ(caps.maxTextureBlendStages, 8u);
    EXPECT_EQ(caps.maxSimultaneousTextures, 8u);
    EXPECT_EQ(caps.maxActiveLights, 8u);
    EXPECT_EQ(caps.maxUserClipPlanes, 6u);
}

} // namespace
} // namespace qm::gfx::test
