#include "model/SpriteQuad.h"
#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/GpuVertexBuffer.h"
#include "render/RecordingRenderer.h"
#include "render/VertexDeclarationTable.h"
#include "render/texture/TextureHandle.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using C = DeviceStateCache;

TEST(SpriteQuad, BlendWordChoosesOpaqueOrTextureAlphaAndTheQuadIsDrawn)
{
    test::RecordingRenderer r;
    ASSERT_TRUE(r.start(VideoSettings{}));
    VertexDeclarationTable declarations;
    declarations.create(r.device->device(), false);
    DeviceStateCache cache;
    cache.setDevice(r.device->device());
    cache.setDeclarations(&declarations);
    GpuVertexBuffer quad;
    ASSERT_TRUE(quad.create(6, GpuBufferTarget{r.device->device()}, 20, 0, 0));
    int32_t blend = -1;
    int32_t commits = 0;
    SpriteQuadTarget target;
    target.cache = &cache;
    target.quad = &quad;
    target.blendState = &blend;
    target.commit = [&] { ++commits; };
    TextureHandle texture;
    ASSERT_EQ(r.device->device()->beginScene(), gfx::Result::Ok);

    EXPECT_TRUE(drawSpriteQuad(target, 1, 10.0f, 20.0f, 100.0f, 50.0f, texture));
    EXPECT_EQ(cache.stageState(0, C::ALPHAOP), uint32_t(gfx::TextureOp::Disable));
    EXPECT_EQ(blend, 1);
    EXPECT_FLOAT_EQ(cache.transform(C::WORLD).m[3][0], 60.0f);
    EXPECT_FLOAT_EQ(cache.transform(C::WORLD).m[1][1], 50.0f);
    r.mark();
    EXPECT_TRUE(drawSpriteQuad(target, 2, 0.0f, 0.0f, 1.0f, 1.0f, texture));
    EXPECT_EQ(cache.stageState(0, C::ALPHAOP), uint32_t(gfx::TextureOp::SelectArg1));
    EXPECT_EQ(cache.stageState(0, C::ALPHAARG1), gfx::texarg::Texture);
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(r.calls({"drawPrimitive"}), std::vector<std::string>{"drawPrimitive(TRIANGLELIST, 0, 2) -> OK"});

    test::LogCapture log;
    GpuVertexBuffer none;
    target.quad = &none;
    EXPECT_FALSE(drawSpriteQuad(target, 2, 0.0f, 0.0f, 1.0f, 1.0f, texture));
    EXPECT_EQ(log.texts(), std::vector<std::string>{" DX Vertex stream not allocated"});
    EXPECT_EQ(commits, 2);
}

// The quad is made once, dropped with the device's objects and made again on the next use.
TEST(SpriteQuad, ScreenQuadIsMadeAgainAfterTheDeviceObjectsWent)
{
    test::RecordingRenderer r;
    ASSERT_TRUE(r.start(VideoSettings{}));
    SpriteScreenQuad quad;
    const GpuBufferTarget target{r.device->device()};
    const GpuVertexBuffer* first = quad.get(target);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->buffer(), nullptr);
    EXPECT_EQ(quad.get(target), first);
    EXPECT_EQ(r.calls({"createVertexBuffer"}).size(), 1u);

    RenderResourceManager& slot = quad;
    slot.deallocateAll();
    EXPECT_EQ(first->buffer(), nullptr);
    const GpuVertexBuffer* again = quad.get(target);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->buffer(), nullptr);
    EXPECT_EQ(again->count(), 6u);
    EXPECT_EQ(r.calls({"createVertexBuffer"}).size(), 2u);

    // Without a device nothing is made and nothing is drawn with it.
    slot.deallocateAll();
    test::LogCapture log;
    EXPECT_EQ(quad.get(GpuBufferTarget{}), nullptr);
}

} // namespace
} // namespace qm
