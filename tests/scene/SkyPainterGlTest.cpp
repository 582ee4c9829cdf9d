// The sky's painter on OpenGL (llvmpipe when headless): the dome drawn around the camera
// through the fixed shader table and through the fixed pipeline, read back from the centre
// of the frame. Without a context the tests fail.
#include "PainterGlFixture.h"
#include "scene/sky/SkyDome.h"
#include "scene/sky/SkyDomePainter.h"
#include "scene/sky/SkyLayers.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class SkyPainterGlTest : public PainterGlFixture {
protected:
    void SetUp() override
    {
        PainterGlFixture::SetUp();
        ASSERT_TRUE(dome.build());
    }

    void TearDown() override
    {
        dome.release();
        for (TextureHandle& t : textures)
            t.release(false);
        PainterGlFixture::TearDown();
    }

    void startWith(uint32_t skyColour, bool shaders)
    {
        start({dds("sky_main", 4, 4, skyColour)}, shaders);
        ASSERT_TRUE(dome.allocate(GpuBufferTarget{gl.get()}));
        set.engineValues().view = gfx::Matrix::identity();
        set.engineValues().projection = perspective();
        for (TextureHandle& t : textures)
            t.init("sky_main", TextureHandle::kFlat, 1, 1, 1);
    }

    // The shader-path draw of a layer table row with the given colours and no fog.
    SkyShadedDraw shaded(uint32_t weather, bool stars, bool sky, bool clouds, std::array<Vector3, 3> colours)
    {
        const SkyLayers l = SkyLayers::choose(weather, stars, sky, clouds);
        SkyShadedDraw d;
        d.vertexShader = l.vertexShader;
        d.pixelShader = l.pixelShader;
        d.textures = {&textures[0], l.sampler1 >= 0 ? &textures[1] : nullptr};
        d.layers = l.count;
        for (int32_t i = 0; i < l.count; ++i) {
            d.transforms[size_t(i)] = {1.0f, 1.0f, 0.0f, 0.0f};
            const Vector3& c = colours[size_t(l.colours[size_t(i)])];
            d.colours[size_t(i)] = {c.x, c.y, c.z, 1.0f};
        }
        return d;
    }

    template <typename Draw>
    uint32_t render(Draw draw)
    {
        return centre(PainterGlFixture::render(draw));
    }

    SkyDome dome;
    std::array<TextureHandle, 2> textures;
    uint32_t clear = 0;
    Vector3 camera{5.0f, 0.0f, -3.0f};
    SkyDomePainter painter{dome, [this] { return camera; }, [this](uint32_t c) { clear = c; }};
};

TEST_F(SkyPainterGlTest, ShaderPathTintsAndMixesTheLayers)
{
    startWith(0x80808080u, true);
    const Vector3 red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    struct Case {
        uint32_t weather;
        bool stars, sky, clouds;
        std::array<Vector3, 3> colours; // sky, stars, clouds
        int r, g, b;
    };
    const Case cases[] = {
        {0, false, true, false, {Vector3{1.0f, 0.5f, 0.25f}, blue, blue}, 0x80, 0x40, 0x20}, // sky alone
        {0, true, true, false, {red, blue, blue}, 0x80, 0, 0x80},         // stars (alpha) added
        {1, false, true, true, {red, blue, blue}, 0x40, 0, 0x40},         // clouds over half the sky
        {3, true, true, true, {red, green, blue}, 0x40, 0x40, 0x40},      // sky and stars, then fog
    };
    for (const Case& c : cases) {
        const SkyShadedDraw d = shaded(c.weather, c.stars, c.sky, c.clouds, c.colours);
        SCOPED_TRACE(d.pixelShader);
        expectColour(render([&] { return painter.drawShaded(d); }), c.r, c.g, c.b);
    }

    // The dome follows the camera; fog takes it towards the horizon colour.
    camera = {40.0f, 10.0f, -25.0f};
    gfx::Matrix view = gfx::Matrix::identity();
    view.m[3][0] = -camera.x;
    view.m[3][1] = -camera.y;
    view.m[3][2] = -camera.z;
    set.engineValues().view = view;
    SkyShadedDraw d = shaded(0, false, true, false, {red, red, red});
    d.camera = painter.cameraPosition();
    expectColour(render([&] { return painter.drawShaded(d); }), 0x80, 0, 0);
    d.fogDensity = 0.002f;
    d.fogColour = green;
    const uint32_t fogged = render([&] { return painter.drawShaded(d); });
    EXPECT_LT(int(fogged >> 16 & 0xFF), 0x60) << std::hex << fogged;
    EXPECT_GT(int(fogged >> 8 & 0xFF), 0x60) << std::hex << fogged;

    painter.setClearColour(0x123456u);
    EXPECT_EQ(clear, 0xFF123456u);
    EXPECT_EQ(painter.horizontalResolution(), video.res_width);
}

TEST_F(SkyPainterGlTest, FixedPipelineDrawsTheSamePasses)
{
    startWith(0x80808080u, false);
    video.details = 0;
    auto pass = [this](SkyFixedPass::Kind kind, Vector3 factor, Vector3 diffuse = {}) {
        SkyFixedPass p;
        p.kind = kind;
        p.texture = &textures[0];
        p.stage0 = {1.0f, 0.0f, 0.0f};
        p.stage1 = {1.0f, 0.0f, 0.0f};
        p.factor = factor;
        p.diffuse = diffuse;
        return p;
    };
    SkyFixedDraw d;
    d.count = 1;
    d.passes[0] = pass(SkyFixedPass::SKY, {1.0f, 0.5f, 0.25f});
    expectColour(render([&] { return painter.drawFixed(d); }), 0x80, 0x40, 0x20);
    d.passes[0] = pass(SkyFixedPass::STARS, {0.0f, 1.0f, 0.0f});
    expectColour(render([&] { return painter.drawFixed(d); }), 0, 0x80, 0);
    d.passes[0] = pass(SkyFixedPass::SKY_AND_STARS, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    expectColour(render([&] { return painter.drawFixed(d); }), 0x80, 0, 0x80);
    // The cloud layer covers the sky as far as its alpha goes.
    d.count = 2;
    d.passes[0] = pass(SkyFixedPass::SKY, {1.0f, 0.0f, 0.0f});
    d.passes[1] = pass(SkyFixedPass::LAYER, {0.0f, 0.0f, 1.0f});
    expectColour(render([&] { return painter.drawFixed(d); }), 0x40, 0, 0x40);
}

} // namespace
} // namespace qm::test
