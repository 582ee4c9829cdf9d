// The still-frame camera mode takes the scene's shown sprites down and puts back only those.
#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class ScreenSprites : public SceneFixture {};

TEST_F(ScreenSprites, StillFrameModeTakesShownSpritesDownAndPutsBackOnlyThose)
{
    ASSERT_TRUE(buildPackage());
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    auto* shown = static_cast<Member*>(scene->createSprite("leaf", "shown", Pose{}));
    auto* hidden = static_cast<Member*>(scene->createSprite("leaf", "hidden", Pose{}));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    hidden->hidden = true;
    const int32_t pushes = shown->pushes;
    const int32_t pops = shown->pops;

    EXPECT_TRUE(scene->setSpritesPushed(true)); // nothing was taken down: nothing is pushed twice
    EXPECT_EQ(shown->pushes, pushes);
    EXPECT_TRUE(scene->setSpritesPushed(false));
    EXPECT_TRUE(scene->setSpritesPushed(false));
    EXPECT_EQ(shown->pops, pops + 1);
    EXPECT_EQ(hidden->pops, 0);
    EXPECT_TRUE(scene->setSpritesPushed(true));
    EXPECT_EQ(shown->pushes, pushes + 1);
    EXPECT_EQ(hidden->pushes, 0);
    destroy(scene);
}

} // namespace
} // namespace qm::test
