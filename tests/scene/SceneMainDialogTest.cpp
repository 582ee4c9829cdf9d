// The scene's main dialog as the engine asks it: alias lookups, aims and its play state go
// to the dialog created as main, and stop with it.
#include "SceneFixture.h"
#include "core/math/Pose.h"
#include "scene/parts/SceneDialogPart.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// Passes a null call list to Member, so its updates are not noted.
class TestDialog final : public Member, public SceneDialogPart {
public:
    explicit TestDialog(std::string_view name) : Member(GO_DIALOG, name, nullptr) {}
    // Only "hero" is known. The 0 for other names is also what the scene answers without a main
    // dialog.
    int32_t resolveAlias(const char* name) override { return std::string(name) == "hero" ? 7 : 0; }
    bool aimTransform(int32_t objectId, Pose& out) override
    {
        // The id is copied into x so the test can see that the pose came from this dialog: id 7
        // gives x 7.0.
        out.translation = {float(objectId), 0, 0};
        return objectId == 7;
    }
    bool isPlay() const override { return playing; }
    bool playing = true;
};

class DialogMembers final : public TestMembers {
public:
    GameObject* createDialog(Scene&, const char* dataName, const char* label) override
    {
        // Joins the two halves again, so "talk.intro" keeps its full name, by which deleteDialog
        // is later asked for it.
        return new TestDialog(std::string(dataName) + "." + label);
    }
};

class SceneMainDialogTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Has to follow the base SetUp, which points members at the plain factory, and precede
        // makeScene, which creates from the context.
        sceneContext.members = &dialogMembers;
        ASSERT_TRUE(buildPackage());
    }
    DialogMembers dialogMembers;
};

TEST_F(SceneMainDialogTest, AnswersThroughTheMainDialogOnly)
{
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    Pose aim;
    // Created with false, so the scene still has no main dialog to ask.
    ASSERT_NE(scene->createDialog("talk.side", false), nullptr);
    EXPECT_EQ(scene->resolveMainDialogAlias("hero"), 0);
    EXPECT_FALSE(scene->isMainDialogPlaying());

    auto* main = static_cast<TestDialog*>(scene->createDialog("talk.intro", true));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(scene->resolveMainDialogAlias("hero"), 7);
    EXPECT_TRUE(scene->mainDialogAimTransform(7, aim));
    EXPECT_EQ(aim.translation.x, 7.0f);
    EXPECT_TRUE(scene->isMainDialogPlaying());
    main->playing = false;
    EXPECT_FALSE(scene->isMainDialogPlaying());

    ASSERT_TRUE(scene->deleteDialog("talk.intro"));
    EXPECT_EQ(scene->resolveMainDialogAlias("hero"), 0);
    EXPECT_FALSE(scene->mainDialogAimTransform(7, aim));
    destroy(scene);
}

} // namespace
} // namespace qm::test
