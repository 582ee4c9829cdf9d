/*
 * Draws a quad lit by one direct light on a real OpenGL device and reads the centre pixel back. A
 * test calls start with its texture, sets the detail level, then calls material and makeLight, and
 * render picks the pass for that material and runs it. The pass calls back into drawQuad through
 * element.mesh. One test covers the shader path and the other the fixed-function path, where the
 * light reaches the device as a gfx::Light.
 */
#include "FullVertex.h"
#include "MaterialFixture.h"
#include "core/time/TimeManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/gl/GlFactory.h"
#include "render/pass/ElementPassTable.h"
#include "resources/manager/ResourceContext.h"
#include "scene/Light.h"
#include "scene/light/KzLightData.h"
#include "scene/light/KzLight_DIRECT.h"
#include "support/RecordingSession.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm::test {
namespace {

using Vertex = FullVertex;

constexpr uint32_t kSize = 32;

// A scene light drawing a quad that faces it, on OpenGL (llvmpipe when headless), through
// the element passes: world, view and projection identity. Without a context the tests fail.
class LightGlTest : public MaterialFixture {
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
        // render clears depth as well as colour, so the device needs a depth buffer.
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gfx::Format::D24S8;
        const gfx::Result r = glFactory->createDevice(0, gfx::DeviceType::Hal, nullptr,
                                                      gfx::createflag::HardwareVertexProcessing, params, gl);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null device. TearDown still runs.
        ASSERT_EQ(r, gfx::Result::Ok) << "no OpenGL context: "
                                      << static_cast<gfx::GlFactory&>(*glFactory).lastError();
        // The environment and the cache take raw pointers, while gl keeps ownership. The cache
        // gets its device before init and applyDefaults.
        registry.environment().device = gl.get();
        registry.environment().formats = nullptr;
        cache.setDevice(gl.get());
        cache.init(false);
        cache.applyDefaults(false);
        makeQuad();
        // The element has no geometry of its own here. Its passes call this function at the point
        // where a mesh would be drawn.
        element.mesh = [this] { drawQuad(); };
    }

    // The light and the resources made on the device are given up while gl still exists. What the
    // base fixture holds would otherwise be released too late, because members of a derived class
    // are destroyed before those of its base.
    void TearDown() override
    {
        light.reset();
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
        Vertex v[6] = {};
        // Two triangles: top left, top right, bottom left, then bottom left, top right, bottom
        // right. With identity transforms the range -1..1 covers the whole target, so the centre
        // pixel is always hit.
        const float corners[6][2] = {{-1, 1}, {1, 1}, {-1, -1}, {-1, -1}, {1, 1}, {1, -1}};
        for (int i = 0; i < 6; ++i) {
            v[i].position[0] = corners[i][0];
            v[i].position[1] = corners[i][1];
            v[i].position[2] = 0.5f;
            // The normal points along -z, against a light that travels along +z, so the quad is
            // fully lit.
            v[i].normal[2] = -1.0f;
            v[i].color = 0xFFFFFFFF;
            // Texture coordinates run from 0 to 1, with v turned over: x = -1 gives u = 0, and y =
            // 1 (the top) gives v = 0.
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
        ASSERT_EQ(gl->createVertexDeclaration(kFullVertexElements, declaration), gfx::Result::Ok);
    }

    void drawQuad()
    {
        gl->setVertexDeclaration(declaration.get());
        gl->setStreamSource(0, buffer.get(), 0, sizeof(Vertex));
        EXPECT_EQ(gl->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), gfx::Result::Ok);
    }

    // A direct light shining along +z (into the quad's face) from the light record "keep.sun".
    Light& makeLight(Vector3 colour)
    {
        KzLight_DIRECT data;
        data.name = "sun";
        data.colour = colour;
        data.setSize(5);
        data.setDepth(10);
        // The record is found under the set name and the light name joined by a dot, so "keep" and
        // "sun" must match the "keep.sun" looked up next.
        EXPECT_TRUE(registerLightData(lights, "keep", data));
        light = std::make_unique<Light>(nullptr, &lights.findOrCreate("keep.sun"), "sun");
        light->refresh();
        // The element holds a plain pointer, and the fixture's light member owns the object. A
        // second makeLight call replaces both.
        element.lights = {light.get()};
        return *light;
    }

    void material(int32_t kind)
    {
        MaterialDesc d = desc(kind);
        d.colorGroup = 1; // drawn without fog
        Material& m = element.addMaterial(d);
        m.setFlag(Material::kAllocateNow, true);
        EXPECT_TRUE(m.allocate());
        MaterialColorSet colours;
        const std::array<float, 3> half = {0.5f, 0.5f, 0.5f};
        colours.colour = {half, half, half, half, {0, 0, 0}, {0, 0, 0}};
        // Two sets are needed because the material uses colour group 1. Set 0 keeps its default
        // values.
        std::vector<MaterialColorSet> sets(2);
        sets[1] = colours;
        m.setColors(sets);
    }

    // Clears to black, runs the material's pass with the light, reads the centre back.
    uint32_t render()
    {
        EXPECT_EQ(gl->clear({}, gfx::clearflag::Target | gfx::clearflag::ZBuffer, 0xFF000000u, 1.0f, 0),
                  gfx::Result::Ok);
        EXPECT_EQ(gl->beginScene(), gfx::Result::Ok);
        // Requires an earlier call to material, since the pass is chosen from the kind of the
        // first material and the current video settings.
        const Material& m = *element.materials[0];
        const auto pass = ElementPassTable::choose(m.kind(), video.details, video.water, false, false);
        ElementPassTable::run(pass, element, 0, 0, 0, 0);
        gl->endScene();
        gfx::Surface* back = nullptr;
        gfx::Ref<gfx::Surface> copy;
        EXPECT_EQ(gl->getBackBuffer(0, 0, back), gfx::Result::Ok);
        // The back buffer is copied to a system-memory surface of the same size and format, and
        // that copy is locked for reading.
        EXPECT_EQ(gl->createOffscreenPlainSurface(kSize, kSize, gfx::Format::X8R8G8B8, gfx::Pool::SystemMem, copy),
                  gfx::Result::Ok);
        EXPECT_EQ(gl->getRenderTargetData(back, copy.get()), gfx::Result::Ok);
        gfx::LockedRect locked;
        EXPECT_EQ(copy->lockRect(locked, nullptr, gfx::lock::ReadOnly), gfx::Result::Ok);
        uint32_t pixel = 0;
        // The centre is row 16, column 16. The row offset uses the pitch, as rows may be padded
        // beyond 32 * 4 bytes; the column adds 16 * 4 = 64 bytes.
        std::memcpy(&pixel,
                    static_cast<const uint8_t*>(locked.bits) + (kSize / 2) * uint32_t(locked.pitch) + kSize / 2 * 4, 4);
        copy->unlockRect();
        // The top byte of X8R8G8B8 carries no colour, so it is masked off.
        return pixel & 0xFFFFFF;
    }

    static int channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

    // Declaration order matters. The context refers to the clocks and the session and so follows
    // them, and gl comes before the buffer and declaration, which are then destroyed first.
    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
    LightDataManager lights{resourceKind(RK_LIGHT), context};
    std::unique_ptr<Light> light;
    std::unique_ptr<gfx::DeviceFactory> glFactory;
    std::unique_ptr<gfx::Device> gl;
    gfx::Ref<gfx::VertexBuffer> buffer;
    gfx::Ref<gfx::VertexDeclaration> declaration;
    FakeElement element;
};

TEST_F(LightGlTest, TheShaderPathLightsTheElementWithTheLightsColour)
{
    start({dds("diff", 4, 4, 0xFF808080u)});
    video.details = 2;
    material(6); // lit, no environment
    makeLight({1.0f, 0.5f, 0.25f});
    const uint32_t lit = render();
    // Red, green and blue stand at 128, 64 and 32, the same 4 : 2 : 1 as the light colour 1, 0.5,
    // 0.25. Two steps of tolerance allow for rounding.
    for (const auto& [shift, expected] : {std::pair{16, 0x80}, std::pair{8, 0x40}, std::pair{0, 0x20}})
        EXPECT_NEAR(channel(lit, shift), expected, 2) << std::hex << lit;
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].key.light, 2); // directional

    // A light of exteriors gives no constants where interiors are drawn.
    env.lightAreaKind = 1;
    // Changes the data held by the light's record, with no refresh afterwards. Both the shader and
    // the fixed-function call must turn the light down.
    light->record()->entry().data()->light->material = KzLight::EXTERIOR;
    EXPECT_FALSE(light->setShaderConstants(*element.materials[0], gfx::Matrix::identity(), nullptr, nullptr, 0));
    EXPECT_FALSE(light->applyFixedFunction(0));
}

TEST_F(LightGlTest, TheFixedFunctionPathTakesTheDeviceLightFromTheData)
{
    start({dds("diff", 4, 4, 0xFF808080u)}, false); // no shaders at detail level 0
    video.details = 0;
    material(6);
    Light& sun = makeLight({1.0f, 0.5f, 0.25f});
    const uint32_t facing = render();
    // The fixed path is checked by order and margin instead of exact values: red above green by
    // more than 16, green above blue by more than 8.
    EXPECT_GT(channel(facing, 16), channel(facing, 8) + 16) << std::hex << facing;
    EXPECT_GT(channel(facing, 8), channel(facing, 0) + 8) << std::hex << facing;
    gfx::Light set;
    // Slot 0 still holds the light that the pass set during render. Its range is the depth of 10
    // given in makeLight.
    ASSERT_EQ(gl->getLight(0, set), gfx::Result::Ok);
    EXPECT_EQ(set.type, gfx::LightType::Directional);
    EXPECT_FLOAT_EQ(set.diffuse.r, 1.5f); // the fixed pipeline's diffuse multiplier
    EXPECT_FLOAT_EQ(set.range, 10.0f);

    // Turned away, the light adds nothing to the red channel.
    Pose away;
    // Row 2 is the light's forward axis. Reversed, the light travels along -z and reaches the quad
    // from behind.
    away.rotation.row[2] = {0, 0, -1};
    sun.setPose(away);
    const uint32_t turned = render();
    EXPECT_LT(channel(turned, 16), channel(facing, 16)) << std::hex << turned;
}

} // namespace
} // namespace qm::test
