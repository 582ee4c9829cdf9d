#include "model/SpriteQuad.h"
#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"
#include "render/GpuVertexBuffer.h"
#include "render/RecordingRenderer.h"
#include "render/VertexDeclarationTable.h"
#include "render/shader/ShaderDrawState.h"
#include "render/texture/TextureHandle.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using C = DeviceStateCache;

// A recording device inside a scene, its state cache, the screen quad and the shader set's
// draw state the quads are drawn with.
class SpriteQuad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(r.start(VideoSettings{}));
        declarations.create(r.device->device(), false);
        cache.setDevice(r.device->device());
        cache.setDeclarations(&declarations);
        ASSERT_TRUE(quad.create(6, GpuBufferTarget{r.device->device()}, 20, 0, 0));
        target.cache = &cache;
        target.quad = &quad;
        target.drawState = &state;
        ASSERT_EQ(r.device->device()->beginScene(), gfx::Result::Ok);
    }

    test::RecordingRenderer r;
    VertexDeclarationTable declarations;
    DeviceStateCache cache;
    GpuVertexBuffer quad;
    ShaderDrawState state;
    SpriteQuadTarget target;
    TextureHandle texture;
};

TEST_F(SpriteQuad, BlendWordChoosesOpaqueOrTextureAlphaAndTheQuadIsDrawn)
{
    state.blendMode = -1;
    int32_t commits = 0;
    target.commit = [&] { ++commits; };

    EXPECT_TRUE(drawSpriteQuad(target, 1, 10.0f, 20.0f, 100.0f, 50.0f, texture));
    EXPECT_EQ(cache.stageState(0, C::ALPHAOP), uint32_t(gfx::TextureOp::Disable));
    EXPECT_EQ(state.blendMode, 1);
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

// A quad drawn after a frame's reset, when the draw state still holds the opaque row of a
// model drawn before it (depth writes on), commits its own row: a screen picture never writes
// depth, so the models drawn after it in the flat order are not hidden behind it; word 2 blends
// with the texture's alpha.
TEST_F(SpriteQuad, TheCommitAppliesTheBlendRowOfTheSpriteNotOfWhatWasDrawnBefore)
{
    ASSERT_TRUE(cache.applyDefaults(false));
    target.commit = [&] {
        state.apply(cache);
        cache.flushAll();
    };
    for (const int32_t word : {1, 2}) {
        state.blendMode = 0;
        state.blendApplied = true;
        cache.setRenderState(C::ZWRITEENABLE, 1);
        cache.flushAll();
        state.resetFrame();
        EXPECT_TRUE(drawSpriteQuad(target, word, 0.0f, 0.0f, 1024.0f, 768.0f, texture));
        EXPECT_EQ(cache.sentRenderState(C::ZWRITEENABLE), 0u) << word;
        EXPECT_EQ(cache.sentRenderState(C::ALPHABLENDENABLE), word == 2 ? 1u : 0u) << word;
    }
}

// The quad is made once, dropped with the device's objects and made again on the next use.
TEST(SpriteScreenQuad, IsMadeAgainAfterTheDeviceObjectsWent)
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
