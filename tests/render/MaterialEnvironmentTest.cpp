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

} // namespace
} // namespace qm
