/*
 * Drives a render core on a recording device and checks the material environment and dynamic batch
 * it owns. The environment has to reflect the live state of the device and core, not a copy taken
 * at set-up. The batch is followed through its life: buffer made on first use, contents drawn and
 * restarted by a frame, emptied by a reset and buffer dropped when the device resources go.
 */
#include "core/config/IniFile.h"
#include "render/RecordingRenderer.h"
#include "render/RenderCore.h"
#include "render/RenderEnvironment.h"
#include "render/material/MaterialEnvironment.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(MaterialEnvironmentTest, AttachedToTheRenderCoreItFollowsTheCurrentRowAndTheSecondaryRender)
{
    test::LogCapture log;
    test::RecordingRenderer renderer;
    RenderCore core(*renderer.device);
    VideoSettings row;
    row.details = 1;
    ASSERT_TRUE(renderer.start(row));
    ASSERT_TRUE(core.initForDevice());
    MaterialEnvironment& env = core.materials(); // attached by the device set-up
    EXPECT_EQ(&MaterialEnvironment::current(), &env);
    EXPECT_EQ(env.cache, &core.stateCache());
    EXPECT_EQ(env.settings().details, 1);
    // Changed without attaching again, so a copy of the settings row made during set-up would
    // still answer 1 below.
    renderer.device->current().details = 2;
    EXPECT_EQ(env.settings().details, 2);
    EXPECT_FALSE(env.secondary());
    core.secondaryRender = true;
    EXPECT_TRUE(env.secondary());
    EXPECT_TRUE(env.alphaGreaterEqual);

    // The batch of the render environment makes its buffer on the device on first use.
    RenderEnvironment& surroundings = core.environment();
    const float position[3] = {0, 0, 0};
    const uint32_t colour = 0xFFFFFFFF;
    EXPECT_TRUE(surroundings.batch().add(DynamicBatch::Points, nullptr, position, nullptr, 1, &colour, 1, nullptr));
    EXPECT_NE(surroundings.batch().buffer(), nullptr);
    surroundings.resetDevice();
    EXPECT_EQ(surroundings.batch().buffer(), nullptr);
}

TEST(MaterialEnvironmentTest, TheFrameDrawsWhatTheBatchHoldsAndRestartsIt)
{
    test::LogCapture log;
    test::RecordingRenderer renderer;
    RenderCore core(*renderer.device);
    ASSERT_TRUE(renderer.start(VideoSettings{}));
    IniFile config;
    // The frame needs these three steps in this order: device set-up, resources, then the render
    // objects.
    ASSERT_TRUE(core.initForDevice());
    ASSERT_TRUE(core.initResources(config));
    ASSERT_TRUE(core.allocateRenderObjects());
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t colour = 0xFFFFFFFF;
    DynamicBatch& batch = core.environment().batch();
    ASSERT_TRUE(batch.add(DynamicBatch::Triangles, nullptr, positions, nullptr, 3, &colour, 1, nullptr));
    // Marks the record here, so that the calls looked at below are those of the frame.
    renderer.mark();
    ASSERT_TRUE(core.renderFrame());
    const auto draws = renderer.calls({"drawPrimitive"});
    ASSERT_EQ(draws.size(), 1u);
    // Three vertices form one triangle, hence start vertex 0 and a primitive count of 1.
    EXPECT_EQ(draws[0], "drawPrimitive(TRIANGLELIST, 0, 1) -> OK");
    EXPECT_TRUE(batch.flags() & DynamicBatch::kRestart);
    EXPECT_EQ(batch.kind(), DynamicBatch::None);

    // Device loss takes the buffer; a scene release empties the batch without drawing.
    ASSERT_TRUE(batch.add(DynamicBatch::Triangles, nullptr, positions, nullptr, 3, &colour, 1, nullptr));
    // The batch is filled again first, as the frame has already restarted it and an empty batch
    // would prove nothing.
    core.resetBatchAndAllocationFlags();
    EXPECT_EQ(batch.written(), 0);
    core.deallocate();
    EXPECT_EQ(batch.buffer(), nullptr);
}

} // namespace
} // namespace qm
