/*
 * Drives a scene's rain through showing, a failed render pass, hiding and showing again, and
 * checks the flags and log lines left at each stage. The fixture plugs a rain map manager and a
 * recording painter into the scene context before a test makes its scene. Without the manager,
 * showing the rain fails.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "scene/Scene.h"
#include "scene/rain/RainMap.h"
#include "scene/rain/RainMapDataManager.h"
#include "scene/rain/RainPainter.h"

namespace qm {
namespace {

// Stands in for the renderer: each pass drawn leaves its vertex shader in `passes`, so an empty
// list proves that no drawing was reached.
class ScenePainter : public RainPainter {
public:
    bool secondaryRender() const override { return secondary; }
    Vector3 cameraPosition() const override { return {}; }
    int32_t textureQuality() const override { return 0; }
    bool drawPass(const RainPassDraw& pass) override
    {
        passes.push_back(pass.vertexShader);
        return true;
    }
    bool secondary = false;
    std::vector<std::string> passes;
};

class SceneRainTest : public test::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        sceneContext.rainMaps = &maps;
        sceneContext.rainPainter = &painter;
    }
    RainMapDataManager maps{db, context};
    ScenePainter painter;
};

TEST_F(SceneRainTest, HidingTheRainDestroysTheRainMap)
{
    ASSERT_TRUE(buildPackage());
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->hasRainMap());
    ASSERT_TRUE(scene->showRain(true));
    RainMap* first = scene->rainMap();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->flags & RainMap::kShown);
    // `showRain(true)` has already made the map, so an explicit second creation is refused.
    EXPECT_FALSE(scene->createRainMap());
    EXPECT_TRUE(logged("Can't create rain map: already exist for scene [town]"));

    // No rain files: the first pass fails to allocate and stops showing the rain.
    EXPECT_EQ(scene->renderRainPass(0, 1), 0);
    EXPECT_TRUE(loggedContaining("[town] is invalid"));
    // Masking both flags checks in one step that `kFailed` is set and `kShown` is gone.
    EXPECT_EQ(first->flags & (RainMap::kShown | RainMap::kFailed), RainMap::kFailed);
    EXPECT_TRUE(painter.passes.empty());

    // Hiding releases the map, so `first` must not be used after this call.
    ASSERT_TRUE(scene->showRain(false));
    EXPECT_FALSE(scene->hasRainMap());
    ASSERT_TRUE(scene->showRain(true));
    EXPECT_TRUE(scene->rainMap()->flags & RainMap::kShown);
    EXPECT_FALSE(scene->rainMap()->flags & RainMap::kFailed); // a new rain map
    EXPECT_FALSE(scene->generateRainMap());
    EXPECT_TRUE(logged("Can't generate rain map [town]: Create rain map setup file first"));
    destroy(scene);
}

TEST_F(SceneRainTest, WithoutTheDatabaseThereIsNoRain)
{
    ASSERT_TRUE(buildPackage());
    sceneContext.rainMaps = nullptr;
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->showRain(true));
    // Two lines are logged: the missing map first, then the refusal to show rain.
    EXPECT_TRUE(logged("Required rain map for scene [town]"));
    EXPECT_TRUE(logged("Can't show rain: Create rain for scene first"));
    destroy(scene);
}

} // namespace
} // namespace qm
