#include "core/paths/AppPaths.h"
#include "render/DeviceStateCache.h"
#include "render/shader/ShaderSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

TEST(ShaderFrameTest, TheFrameRefreshTakesTheClockAndTheCamera)
{
    AppPaths paths;
    ShaderSet set(paths);
    DeviceStateCache cache;
    set.setStateCache(&cache);
    ShaderFrameInputs in;
    set.setFrameInputs([&] { return in; });

    // The first refresh of a run may see a cycle of 0: its reciprocal stays finite.
    set.drawState().blendApplied = true;
    set.drawState().setTexture(3, nullptr);
    EXPECT_TRUE(set.resetFrame());
    EXPECT_EQ(set.engineValues().timeInverse, 0.0f);
    EXPECT_FALSE(set.drawState().blendApplied);
    EXPECT_EQ(set.drawState().stageSet[3], 0);

    in.timeCycle = 2.0f;
    in.hasCamera = true;
    in.view = gfx::Matrix::identity();
    in.view.m[0][1] = 0.5f;
    in.view.m[3][2] = 7.0f;
    in.projection.m[0][0] = 3.0f;
    in.direction = {3.0f, 0.0f, 4.0f};
    set.refreshEngineValues();
    const ShaderEngineValues& v = set.engineValues();
    EXPECT_EQ(v.time, 2.0f);
    EXPECT_EQ(v.timeSquared, 4.0f);
    EXPECT_EQ(v.timeInverse, 0.5f);
    EXPECT_EQ(cache.transform(DeviceStateCache::VIEW), in.view);
    EXPECT_EQ(cache.transform(DeviceStateCache::PROJECTION).m[0][0], 3.0f);
    // Eye basis: the first two rows of the view rotation; floor: x and z; up: across the
    // camera's direction and up.
    const float eye[12] = {1, 0.5f, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    const float floor[12] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    const float up[12] = {-0.8f, 0, 0.6f, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(v.eyeBasis[i], eye[i]) << i;
        EXPECT_EQ(v.floorBasis[i], floor[i]) << i;
        EXPECT_FLOAT_EQ(v.upBasis[i], up[i]) << i;
    }
}

TEST(ShaderFrameTest, BaseDefinitionsNameTheCardAndTheLimits)
{
    AppPaths paths;
    ShaderSet set(paths);
    set.setBaseDefines();
    const auto& d = set.defines().defines();
    ASSERT_EQ(d.size(), 6u);
    EXPECT_STREQ(d[1].name, "VENDOR_NVIDIA");
    EXPECT_STREQ(d[2].name, "CARD_DEFAULT");
    EXPECT_STREQ(d[3].name, "MAX_BONES");
    EXPECT_EQ(d[3].value, "60"); // the constructor's limits until a load sets 78 and 61
    EXPECT_FALSE(d[5].hasValue);
}

} // namespace
} // namespace qm
