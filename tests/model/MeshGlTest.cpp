/*
 * Draws one mesh level on a real OpenGL device and checks the colour that arrives in the back
 * buffer. The test creates a windowed device, wires declarations, state cache and mesh device by
 * hand, allocates a quad and draws it with fixed pipeline states. The frame is then copied to a
 * surface in system memory, where one pixel is read. What was allocated is released before the
 * device goes away.
 */
#include "model/KzMesh.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/gl/GlFactory.h"
#include "render/DeviceStateCache.h"
#include "render/VertexDeclarationTable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm {
namespace {

constexpr uint32_t kSize = 32;

// A level of coloured vertices over the whole back buffer, drawn on OpenGL (llvmpipe when
// headless) with the fixed pipeline and read back. Without a context the test fails.
TEST(MeshGlTest, ALevelOnTheDeviceDrawsItsVertexColours)
{
    auto factory = gfx::createDeviceFactory("opengl");
    ASSERT_TRUE(factory);
    gfx::PresentParameters params;
    params.backBufferWidth = kSize;
    params.backBufferHeight = kSize;
    params.backBufferFormat = gfx::Format::X8R8G8B8;
    params.windowed = true;
    std::unique_ptr<gfx::Device> gl;
    ASSERT_EQ(factory->createDevice(0, gfx::DeviceType::Hal, nullptr, gfx::createflag::HardwareVertexProcessing,
                                    params, gl),
              gfx::Result::Ok)
        << "no OpenGL context: " << static_cast<gfx::GlFactory&>(*factory).lastError();
    {
        // The inner block ends the lives of the level, the cache and the declarations while the
        // device declared outside it still exists.
        VertexDeclarationTable declarations;
        ASSERT_TRUE(declarations.create(gl.get(), false));
        DeviceStateCache cache;
        cache.setDevice(gl.get());
        cache.setDeclarations(&declarations);
        MeshDevice device;
        device.target.device = gl.get();
        device.cache = &cache;

        KzMesh level;
        auto stream = KzMeshStream::create(2, 4); // position, colour, texture coordinates
        // No transform is set, so the corners from -1 to 1 are meant to span the whole target
        // directly, at depth 0.5. They run top left, top right, bottom left, bottom right.
        const float corners[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
        const uint32_t colour = 0xFF336699u;
        for (uint32_t v = 0; v < 4; ++v) {
            stream->set(v, VertexComponent::Position, corners[v]);
            stream->set(v, VertexComponent::Color, &colour);
        }
        level.streams.push_back(std::move(stream));
        // Two triangles that share the edge between corners 1 and 2.
        level.indices = {0, 1, 2, 2, 1, 3};
        MeshSubset subset;
        subset.vertexCount = 4;
        subset.indexCount = 6;
        subset.primitiveCount = 2;
        level.subsets.push_back(subset);
        ASSERT_TRUE(level.allocate(device, "quad", "body"));

        // Lighting off and a first stage that passes on the diffuse colour let the vertex colour
        // reach the pixel unchanged. Without culling the winding does not matter.
        gl->setRenderState(gfx::RenderState::Lighting, 0);
        gl->setRenderState(gfx::RenderState::CullMode, uint32_t(gfx::Cull::None));
        gl->setTextureStageState(0, gfx::TextureStageState::ColorOp, uint32_t(gfx::TextureOp::SelectArg1));
        gl->setTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::texarg::Diffuse);
        // Cleared to black, so the expected colour can come only from the draw.
        ASSERT_EQ(gl->clear({}, gfx::clearflag::Target, 0xFF000000u, 1.0f, 0), gfx::Result::Ok);
        ASSERT_EQ(gl->beginScene(), gfx::Result::Ok);
        EXPECT_TRUE(level.drawSubset(device, 0));
        gl->endScene();

        gfx::Surface* back = nullptr;
        gfx::Ref<gfx::Surface> copy;
        ASSERT_EQ(gl->getBackBuffer(0, 0, back), gfx::Result::Ok);
        ASSERT_EQ(gl->createOffscreenPlainSurface(kSize, kSize, gfx::Format::X8R8G8B8, gfx::Pool::SystemMem, copy),
                  gfx::Result::Ok);
        ASSERT_EQ(gl->getRenderTargetData(back, copy.get()), gfx::Result::Ok);
        gfx::LockedRect locked;
        ASSERT_EQ(copy->lockRect(locked, nullptr, gfx::lock::ReadOnly), gfx::Result::Ok);
        uint32_t pixel = 0;
        // Reads the pixel at column 16, row 16: 16 rows of pitch bytes, then 16 * 4 = 64 bytes.
        std::memcpy(&pixel,
                    static_cast<const uint8_t*>(locked.bits) + (kSize / 2) * uint32_t(locked.pitch) + kSize / 2 * 4, 4);
        copy->unlockRect();
        // The top byte is masked off because the X8 format gives it no meaning.
        EXPECT_EQ(pixel & 0xFFFFFF, 0x336699u);
        level.release();
        cache.invalidate();
        declarations.release();
    }
}

} // namespace
} // namespace qm
