/*
 * Draws a quad through an element pass, or through the batch, on a real OpenGL device and compares
 * the centre pixel of the back buffer with a colour worked out by hand. SetUp points the inherited
 * registry and state cache at that device; a test then calls start with its textures, sets the
 * video settings, adds a material and calls render. The pass reaches the quad through the
 * element's mesh callback. TearDown lets go of what was made on the device while the device still
 * exists.
 */
#include "FullVertex.h"
#include "MaterialFixture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/gl/GlFactory.h"
#include "render/DynamicBatch.h"
#include "render/pass/ElementPassTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace qm {
namespace {

using Vertex = test::FullVertex;

// Side of the square back buffer and of the copy read back; the pixel compared is (32, 32).
constexpr uint32_t kSize = 64;

// Fake elements drawn on OpenGL (llvmpipe when headless): a quad over the whole back buffer
// facing the viewer, world, view and projection all identity. Without a context the tests fail.
class ElementPassGlTest : public test::MaterialFixture {
protected:
    void SetUp() override
    {
        // Here the name means this class's own OpenGL factory, which hides the recording one of
        // the base fixture.
        factory = gfx::createDeviceFactory("opengl");
        ASSERT_TRUE(factory);
        gfx::PresentParameters params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        params.backBufferFormat = gfx::Format::X8R8G8B8;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gfx::Format::D24S8;
        const gfx::Result r = factory->createDevice(0, gfx::DeviceType::Hal, nullptr,
                                                    gfx::createflag::HardwareVertexProcessing, params, gl);
        ASSERT_EQ(r, gfx::Result::Ok) << "no OpenGL context: " << static_cast<gfx::GlFactory&>(*factory).lastError();
        registry.environment().device = gl.get();
        registry.environment().formats = nullptr;
        cache.setDevice(gl.get());
        cache.init(false);
        cache.applyDefaults(false);
        makeQuad();
        // The callback keeps a pointer to the fixture; the element is a member of it, so the
        // pointer cannot outlive its target.
        element.mesh = [this] { drawQuad(); };
    }

    // Materials give up their textures before they are destroyed, and everything here goes before
    // the device, which is a member and dies only after TearDown.
    void TearDown() override
    {
        for (auto& m : element.materials)
            m->releaseTextures(false);
        element.materials.clear();
        set.release();
        declarations.release();
        registry.destroyAll();
        buffer.reset();
        declaration.reset();
        cache.invalidate();
    }

    void makeQuad()
    {
        // Zeroed first, so the fields not set below, such as the other bone weights, are 0.
        Vertex v[6] = {};
        // Both triangles run clockwise as seen on the screen; turning one round would make it
        // depend on the cull mode.
        const float corners[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {-1, -1}, {1, 1}, {1, -1}};
        for (int i = 0; i < 6; ++i) {
            v[i].position[0] = corners[i][0];
            v[i].position[1] = corners[i][1];
            // The identity matrices leave this depth as it is, in front of the 1.0 that render
            // clears the depth buffer to.
            v[i].position[2] = 0.5f;
            v[i].normal[2] = -1.0f;
            v[i].color = 0xFFFFFFFF;
            // Maps -1..1 to 0..1 with v turned over: the top left corner (-1, 1) gets (0, 0), the
            // bottom right (1, -1) gets (1, 1).
            v[i].uv0[0] = v[i].uv1[0] = (corners[i][0] + 1) * 0.5f;
            v[i].uv0[1] = v[i].uv1[1] = (1 - corners[i][1]) * 0.5f;
            v[i].tangent[0] = 1.0f;
            v[i].binormal[1] = 1.0f;
            v[i].weights[0] = 1.0f;
        }
        ASSERT_EQ(gl->createVertexBuffer(sizeof v, gfx::usage::WriteOnly, 0, gfx::Pool::Managed, buffer),
                  gfx::Result::Ok);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, data, 0), gfx::Result::Ok);
        std::memcpy(data, v, sizeof v);
        buffer->unlock();
        ASSERT_EQ(gl->createVertexDeclaration(test::kFullVertexElements, declaration), gfx::Result::Ok);
    }

    // Binds its own declaration and stream each time, because a batch or an earlier draw may have
    // left others on the device.
    void drawQuad()
    {
        gl->setVertexDeclaration(declaration.get());
        gl->setStreamSource(0, buffer.get(), 0, sizeof(Vertex));
        EXPECT_EQ(gl->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), gfx::Result::Ok);
    }

    // Clears to black, runs the material's pass as the element's render would, reads back.
    uint32_t render(int32_t lightIndex, int32_t lightPass)
    {
        EXPECT_EQ(gl->clear({}, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0),
                  gfx::Result::Ok);
        EXPECT_EQ(gl->beginScene(), gfx::Result::Ok);
        const Material& m = *element.materials[0];
        // The choice follows the video settings of this moment, so a test sets details and water
        // before calling. The two false arguments are the secondary pass and the debug pass.
        const auto pass = ElementPassTable::choose(m.kind(), video.details, video.water, false, false);
        ElementPassTable::run(pass, element, 0, lightIndex, lightPass, 0);
        gl->endScene();
        return centre();
    }

    // The back buffer is copied to a system memory surface, which can be locked for reading. The
    // row offset uses the pitch of the lock, as rows may be longer than 64 x 4 bytes.
    uint32_t centre()
    {
        gfx::Surface* back = nullptr;
        gfx::Ref<gfx::Surface> copy;
        EXPECT_EQ(gl->getBackBuffer(0, 0, back), gfx::Result::Ok);
        EXPECT_EQ(gl->createOffscreenPlainSurface(kSize, kSize, gfx::Format::X8R8G8B8, gfx::Pool::SystemMem, copy),
                  gfx::Result::Ok);
        EXPECT_EQ(gl->getRenderTargetData(back, copy.get()), gfx::Result::Ok);
        gfx::LockedRect locked;
        EXPECT_EQ(copy->lockRect(locked, nullptr, gfx::lock::ReadOnly), gfx::Result::Ok);
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const uint8_t*>(locked.bits) + (kSize / 2) * uint32_t(locked.pitch) + kSize / 2 * 4,
                    4);
        copy->unlockRect();
        // Drops the unused top byte of X8R8G8B8, leaving 0xRRGGBB to compare.
        return pixel & 0xFFFFFF;
    }

    Material& material(const MaterialDesc& d, const MaterialColorSet& colours)
    {
        Material& m = element.addMaterial(d);
        m.setFlag(Material::kAllocateNow, true); // the textures on the device at once
        EXPECT_TRUE(m.allocate());
        std::vector<MaterialColorSet> sets(2);
        // The tests set colorGroup to 1 to use this set; set 0 keeps its defaults.
        sets[1] = colours;
        m.setColors(sets);
        return m;
    }

    // With a global of 0.5 an ambient of 0.5 reaches the passes as 1, so 0.5 is the neutral value
    // in these tests; the two colours after the diffuse stay black.
    static MaterialColorSet colours(std::array<float, 3> global, std::array<float, 3> main, std::array<float, 3> ambient,
                                    std::array<float, 3> diffuse)
    {
        MaterialColorSet s;
        s.colour = {global, main, ambient, diffuse, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
        return s;
    }

    // Allows 2 steps of 255 per channel for rounding: 0x80 passes against 0x7F, 0x83 does not.
    static void expectNear(uint32_t actual, uint32_t expected)
    {
        for (int shift : {16, 8, 0}) {
            const int a = int((actual >> shift) & 0xFF);
            const int e = int((expected >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - e), 2) << std::hex << actual << " against " << expected;
        }
    }

    // The order matters: members die from the last to the first, so the buffer and declaration go
    // before the device and the device before its factory.
    std::unique_ptr<gfx::DeviceFactory> factory;
    std::unique_ptr<gfx::Device> gl;
    gfx::Ref<gfx::VertexBuffer> buffer;
    gfx::Ref<gfx::VertexDeclaration> declaration;
    test::FakeElement element;
};

TEST_F(ElementPassGlTest, ALitElementIsItsTextureTimesItsColoursAndTheLight)
{
    start({dds("diff", 4, 4, 0xFF808080u)});
    video.details = 2;
    MaterialDesc d = desc(6); // lit, no environment
    d.colorGroup = 1;         // drawn without fog
    material(d, colours({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}));
    test::FakeLight light(PassLight::kLightsGroup1, {1.0f, 0.5f, 0.25f});
    element.lights = {&light};
    // The neutral colours leave texture times light: 128 x (1, 0.5, 0.25) = (128, 64, 32).
    expectNear(render(0, 0), 0x804020);
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].key.light, 2);
}

TEST_F(ElementPassGlTest, AtDetailZeroTheDiffuseIsDoubledTimesHalfTheAmbient)
{
    start({dds("diff", 4, 4, 0xFF808080u)}, false); // no shaders at detail level 0
    video.details = 0;
    MaterialDesc d = desc(3);
    d.colorGroup = 1;
    material(d, colours({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.25f, 1.0f}, {0.5f, 0.5f, 0.5f}));
    // TEXTUREFACTOR (0.5, 0.25, 1.0) from the ambient (1, 0.5, 2) halved and clamped.
    expectNear(render(-1, -1), 0x7F3FFF);
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_TRUE(element.draws[0].lod);
}

TEST_F(ElementPassGlTest, WaterBlendsHalfItsColourOverTheScene)
{
    start({dds("diff", 4, 4, 0xFF808080u)});
    video.details = 2;
    video.water = 2;
    MaterialDesc d = desc(26);
    d.colorGroup = 1;
    Material& m = material(d, colours({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.4f, 0.2f, 0.1f}, {0.5f, 0.5f, 0.5f}));
    // Set after material() has handed over the colour sets; a reflection would add to the pixel
    // expected below.
    m.color(Material::EnvironmentColor) = {0.0f, 0.0f, 0.0f, 0.0f}; // no reflection
    // Half main x ambient (0.8, 0.4, 0.2) with alpha 0.5 over black.
    expectNear(render(-1, -1), 0x331A0D);
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_TRUE(element.draws[0].pixel.starts_with("ps-water20")) << element.draws[0].pixel;
    EXPECT_EQ(element.draws[0].blend, 2);
}

TEST_F(ElementPassGlTest, TheBatchDrawsVertexColoursAndModulatesTexturesTwiceByTheAmbient)
{
    start({dds("diff", 4, 4, 0xFF808080u)}, false);
    video.details = 0;
    const float positions[] = {-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f, 1, -1, 0.5f};
    const float uvs[] = {0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1};
    DynamicBatch batch;
    auto draw = [&](Material* material, uint32_t colour) {
        EXPECT_EQ(gl->clear({}, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0),
                  gfx::Result::Ok);
        EXPECT_EQ(gl->beginScene(), gfx::Result::Ok);
        EXPECT_TRUE(batch.add(DynamicBatch::Triangles, uvs, positions, nullptr, 6, &colour, 1, material));
        // The add only queues the vertices; they are drawn here, so this must come before endScene
        // and the reading.
        batch.endFrame();
        gl->endScene();
        return centre();
    };
    // Without a material the vertex colour alone reaches the screen.
    expectNear(draw(nullptr, 0xFF336699u), 0x336699);

    MaterialDesc d = desc(3);
    d.colorGroup = 1;
    Material& m = material(d, colours({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}));
    // Texture x white x 2 x ambient (0.5, 1, 1).
    expectNear(draw(&m, 0xFFFFFFFFu), 0x80FFFF);
    batch.releaseBuffer();
}

} // namespace
} // namespace qm
