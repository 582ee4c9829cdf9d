/*
 * Plays animations on models in whole sub-steps and checks what the controller leaves behind: bone
 * matrices, palette, pose, the timing scripts read, log messages and the saved state. SetUp packs
 * the animations and gives the host a factory for animators, so it has to run before a test places
 * a model. Each test then places a model, pushes it, asks for a sequence and, where time matters,
 * advances it with run().
 */
#include "AnimFiles.h"
#include "ModelObjectFixture.h"
#include "animation/AnimationDataManager.h"
#include "animation/ModelAnimator.h"
#include "core/time/FrameTimeStep.h"
#include "model/ObjectScript.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm {
namespace {

// Models over the model tests' "chest" (bone "root" in every level) and a "strider" whose
// bone "bip01" carries the root motion, animated by the engine's controller.
class ModelAnimatorTest : public test::ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        // walk and stride each drive a bone that one of the two models has. tail drives a bone the
        // chest lacks, which the failure cases rely on.
        ASSERT_TRUE(build({file(".ani4", "walk", test::fileBytes(test::movingAnimation(26, {"root"}, true))),
            file(".ani4", "stride", test::fileBytes(test::movingAnimation(26, {"bip01"}))),
            file(".ani4", "tail", test::fileBytes(test::constantAnimation(26, {"tail"}, 1.0f)))}));
        host.makeAnimation = [this](Model& m) { return std::make_unique<ModelAnimator>(m, animations, nullptr); };
    }
    void TearDown() override
    {
        // The inherited list would be destroyed after the animations member of this class, so the
        // models are dropped here, while what their animators were built over still exists.
        models.clear();
        ModelObjectFixture::TearDown();
    }

    ModelDataManager::Record& strider()
    {
        auto model = test::twoElementModel();
        // The bit shares its field with the palette slot and is OR-ed in to keep the slot. Only
        // the first element's levels get it, while the new name below goes to every element.
        for (KzMesh& level : model->elements[0]->levels)
            level.bones[0].paletteSlot |= MeshBone::kRootMotionBit;
        for (std::unique_ptr<KzModelElement>& e : model->elements)
            for (KzMesh& level : e->levels)
                level.bones[0].name = "bip01";
        return resource("strider", *model);
    }

    // Sub-steps of 0.05 s, as the scene runs them.
    void run(Model& m, double seconds)
    {
        FrameTimeStep step;
        step.game.step = 0.05;
        // Adding 0.05 ten times can end a hair under 0.5, and the tolerance stops that from
        // causing an eleventh step. So 0.5 s gives ten steps and 0.2 s gives four.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05) {
            m.subStepUpdate(step, 0);
            m.subStepLateUpdate(step, 0);
        }
    }

    AnimationDataManager animations{context};
};

TEST_F(ModelAnimatorTest, ASequencePlaysOnTheBodyLayerAndMovesTheBones)
{
    Model& m = place(chest(), "box");
    ASSERT_TRUE(m.push());
    ASSERT_NE(m.animation(), nullptr);
    ASSERT_TRUE(m.sequence("[walk]", ModelAnimation::BODY, false));
    EXPECT_DOUBLE_EQ(ObjectScript::animPeriod(m), 1.04); // 26 frames of 0.04 s
    run(m, 0.5);
    const int32_t root = m.boneIndex("root");
    ASSERT_GE(root, 0);
    // 25 frames a second: half a second in, the bone is at frame 12.5.
    EXPECT_NEAR(m.skeleton().bones()[size_t(root)].matrix.translation.x, 12.5f, 0.05f);
    EXPECT_NEAR(ObjectScript::animPosition(m), 0.5, 0.01);
    EXPECT_FLOAT_EQ(ObjectScript::animSpeed(m), 1.0f);
    EXPECT_FLOAT_EQ(ObjectScript::animDirection(m), 1.0f);
    // The period now counts what is left to play: 1.04 - 0.5 = 0.54.
    EXPECT_NEAR(ObjectScript::animPeriod(m), 0.54, 1e-6);
    // The palette follows the bone once a frame has passed.
    m.frameUpdate(FrameTimeStep{}, 0);
    EXPECT_NEAR(m.elements()[0]->bonePalette[0].translation.x, 12.5f, 0.05f);
    EXPECT_TRUE(m.pvsAnimating());
}

TEST_F(ModelAnimatorTest, FailuresAreLoggedWithTheLayerAndVariant)
{
    Model& m = place(chest(), "box");
    ASSERT_TRUE(m.push());
    struct Case {
        const char* text;
        ModelAnimation::Layer layer;
        bool idle;
        const char* message;
    };
    // The wording tells how far a request got: text that yields no known animation fails to
    // "play", while a known animation that does not fit the model's bones fails to "append". The
    // face layer and the idle flag each add their own word.
    for (const Case& c : {
             Case{"", ModelAnimation::BODY, false, "Fail to play animation sequence for object [box]"},
             Case{"[nothing]", ModelAnimation::FACE, true, "Fail to play face animation sequence IDLE for object [box]"},
             Case{"[tail]", ModelAnimation::BODY, false, "Fail to append animation sequence for object [box]"},
             Case{"[tail]", ModelAnimation::FACE, false, "Fail to append face animation sequence for object [box]"},
         }) {
        EXPECT_FALSE(m.sequence(c.text, c.layer, c.idle)) << c.text;
        EXPECT_TRUE(logged(c.message)) << c.message;
    }
    EXPECT_TRUE(logged("Expected animation sequence, but found empty string"));
    EXPECT_TRUE(loggedContaining("Can't use animation [tail] for model [chest] (object [box])"));
    EXPECT_EQ(ObjectScript::animationName(m, 0), "INVALID");
    EXPECT_EQ(ObjectScript::animationCount(m), 0);
}

TEST_F(ModelAnimatorTest, RootMotionMovesTheModelAlongItsScaledAxesAndNotTheBone)
{
    Pose turned; // x along world z, scaled twice
    turned.rotation.row[0] = {0.0f, 0.0f, 2.0f};
    turned.rotation.row[1] = {0.0f, 2.0f, 0.0f};
    turned.rotation.row[2] = {-2.0f, 0.0f, 0.0f};
    Model& m = place(strider(), "walker", turned);
    ASSERT_TRUE(m.push());
    ASSERT_TRUE(m.sequence("[stride]", ModelAnimation::BODY, false));
    run(m, 0.5);
    m.subStepUpdate(FrameTimeStep{}, 0); // takes the motion of the last step
    // 12.5 frames of one unit along the model's x, which is twice world z.
    EXPECT_NEAR(m.pose().translation.x, 0.0f, 1e-4f);
    // Ten steps reach frame 12.5, and the doubled axis turns that into 25 units. The tolerance of
    // 0.6 is about a third of a frame's travel.
    EXPECT_NEAR(m.pose().translation.z, 25.0f, 0.6f);
    const int32_t bone = m.boneIndex("bip01");
    // The travel has gone into the pose; if the bone kept it too, the mesh would move twice.
    EXPECT_NEAR(m.skeleton().bones()[size_t(bone)].matrix.translation.x, 0.0f, 1e-4f);
}

TEST_F(ModelAnimatorTest, TheSavedStateCarriesTheControllerAcrossALoad)
{
    ModelDataManager::Record& record = chest();
    Model& m = place(record, "box");
    ASSERT_TRUE(m.push());
    ASSERT_TRUE(m.sequence("[walk]", ModelAnimation::BODY, false));
    run(m, 0.2);
    MemoryStream saved;
    ASSERT_GT(m.writeState(saved), 0);
    saved.setPosition(0);
    // The controller's record sits before the morph tag and the light-set name.
    MemoryStream own;
    ASSERT_GT(m.animation()->save(own), 0);
    // Six fixed bytes and the characters of the name follow the controller's record, so the
    // comparison steps back from the end over this tail and then over the record itself.
    const size_t tail = 4 + 2 + m.lightsetName().size();
    ASSERT_GT(size_t(saved.size()), size_t(own.size()) + tail);
    EXPECT_EQ(std::memcmp(saved.data() + saved.size() - tail - own.size(), own.data(), size_t(own.size())), 0);

    models.emplace_back(Model::createModel(host, 1, record, nullptr, true));
    Model& back = *models.back();
    ASSERT_EQ(back.readState(saved), saved.size());
    auto& controller = static_cast<ModelAnimator*>(back.animation())->controller();
    ASSERT_EQ(controller.layer(0).instances.size(), 1u);
    EXPECT_NEAR(ObjectScript::animPeriod(back), 0.84, 1e-6);
    EXPECT_NEAR(ObjectScript::animPosition(back), 0.2, 0.01);

    // A record cut inside the controller's part fails the load.
    MemoryStream cut;
    // The 20 bytes take away the tail of six plus the name, and reach into the controller's record
    // as long as the name has fewer than 14 characters.
    cut.write(saved.data(), saved.size() - 20);
    cut.setPosition(0);
    models.emplace_back(Model::createModel(host, 1, record, nullptr, true));
    EXPECT_LT(models.back()->readState(cut), 0);
}

} // namespace
} // namespace qm
