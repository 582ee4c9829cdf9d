// The sky's painter on OpenGL (llvmpipe when headless): the dome drawn around the camera
// through the fixed shader table and through the fixed pipeline, read back from the centre
// of the frame. Without a context the tests fail.
#include "MaterialFixture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/gl/GlFactory.h"
#include "scene/sky/SkyDome.h"
#include "scene/sky/SkyDomePainter.h"
#include "scene/sky/SkyLayers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm::test {
namespace {

constexpr uint32_t kSize = 32;

// Looking along +z from the origin, 90 degrees wide, seeing up to 2000 units.
gfx::Matrix perspective()
{
    gfx::Matrix m;
    const float n = 1.0f, f = 2000.0f;
    m.m[0][0] = 1.0f;
    m.m[1][1] = 1.0f;
    m.m[2][2] = f / (f - n);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -n * f / (f - n);
    return m;
}

class SkyPainterGlTest : public MaterialFixture {
protected:
    void SetUp() override
    {
        glFactory = gfx::createDeviceFactory("opengl");
        ASSERT_TRUE(glFactory);
        gfx::PresentParameters params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        params.backBufferFormat = gfx::Format::X8R8G8B8;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gfx::Format::D24S8;
        const gfx::Result r = glFactory->createDevice(0, gfx::DeviceType::Hal, nullptr,
                                                      gfx::createflag::HardwareVertexProcessing, params, gl);
        ASSERT_EQ(r, gfx::Result::Ok) << "no OpenGL context: "
                                      << static_cast<gfx::GlFactory&>(*glFactory).lastError();
        registry.environment().device = gl.get();
        registry.environment().formats = nullptr;
        cache.setDevice(gl.get());
        cache.init(false);
        cache.applyDefaults(false);
        ASSERT_TRUE(dome.build());
    }

    void TearDown() override
    {
        dome.release();
        for (TextureHandle& t : textures)
            t.release(false);
        set.release();
        declarations.release();
        registry.destroyAll();
        cache.invalidate();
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

    // Clears to black, draws, reads the centre back as 0xRRGGBB.
    template <typename Draw>
    uint32_t render(Draw draw)
    {
        EXPECT_EQ(gl->clear({}, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0),
                  gfx::Result::Ok);
        EXPECT_EQ(gl->beginScene(), gfx::Result::Ok);
        EXPECT_TRUE(draw());
        gl->endScene();
        gfx::Surface* back = nullptr;
        gfx::Ref<gfx::Surface> copy;
        EXPECT_EQ(gl->getBackBuffer(0, 0, back), gfx::Result::Ok);
        EXPECT_EQ(gl->createOffscreenPlainSurface(kSize, kSize, gfx::Format::X8R8G8B8, gfx::Pool::SystemMem, copy),
                  gfx::Result::Ok);
        EXPECT_EQ(gl->getRenderTargetData(back, copy.get()), gfx::Result::Ok);
        gfx::LockedRect locked;
        EXPECT_EQ(copy->lockRect(locked, nullptr, gfx::lock::ReadOnly), gfx::Result::Ok);
        uint32_t pixel = 0;
        std::memcpy(&pixel,
                    static_cast<const uint8_t*>(locked.bits) + (kSize / 2) * uint32_t(locked.pitch) + kSize / 2 * 4, 4);
        copy->unlockRect();
        return pixel & 0xFFFFFF;
    }

    static void expectColour(uint32_t pixel, int r, int g, int b)
    {
        EXPECT_NEAR(int(pixel >> 16 & 0xFF), r, 3) << std::hex << pixel;
        EXPECT_NEAR(int(pixel >> 8 & 0xFF), g, 3) << std::hex << pixel;
        EXPECT_NEAR(int(pixel & 0xFF), b, 3) << std::hex << pixel;
    }

    std::unique_ptr<gfx::DeviceFactory> glFactory;
    std::unique_ptr<gfx::Device> gl;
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
