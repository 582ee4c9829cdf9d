/*
 * Checks how a model's walkDistance steers its controller during the late sub-step. The fixture
 * puts a world of its own behind the host and stands the main character 4 units along x. Each test
 * gives a model at the origin a recording controller, runs single steps, then reads the calls
 * made, the pose and the walkDistance left behind.
 */
#include "ModelObjectFixture.h"
#include "TestController.h"
#include "core/time/FrameTimeStep.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

struct FollowWorld : ModelWorld {
    GameObject* mainCharacter() override { return main; }
    bool mainDialogPlaying() override { return dialog; }

    GameObject* main = nullptr;
    bool dialog = false;
};

class ModelFollowTest : public test::ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        // Without the override the host answers with ModelHost's own world, and the hero set below
        // would not be found.
        host.worldOverride = &world;
        Pose there;
        there.translation = {4.0f, 0.0f, 0.0f};
        world.main = &place(chest(), "hero", there);
    }
    test::TestController& follower(Model& model, int32_t type = ModelController::CHARACTER)
    {
        // `last` is read straight after the creation, so the reference belongs to this model even
        // when a test makes several controllers.
        EXPECT_TRUE(model.createController(uint32_t(type)));
        return *test::TestControllerFactory::last;
    }
    void step(Model& model) { model.subStepLateUpdate(FrameTimeStep{}, 0); }

    test::TestControllerFactory controllers;
    FollowWorld world;
};

TEST_F(ModelFollowTest, AWalkDistanceOfZeroStopsACharacterAndReadsMinusOneAfterwards)
{
    Model& dog = place(chest(), "dog");
    test::TestController& c = follower(dog);
    dog.walkDistance = 0.0f;
    step(dog);
    EXPECT_EQ(c.calls, std::vector<std::string>{"stay"});
    EXPECT_EQ(dog.walkDistance, -1.0f);
    step(dog);
    EXPECT_EQ(c.calls.size(), 1u) << "switched off";

    Model& cart = place(chest(), "cart");
    test::TestController& slide = follower(cart, ModelController::POSITION);
    cart.walkDistance = 0.0f;
    step(cart);
    EXPECT_TRUE(slide.calls.empty()) << "only characters follow";
    EXPECT_EQ(cart.walkDistance, 0.0f);
}

TEST_F(ModelFollowTest, AStandingCharacterIsSentAfterTheMainCharacterUntilThatFails)
{
    Model& dog = place(chest(), "dog");
    dog.setFlags(dog.flags() | Model::kDrawn); // seen: never placed
    test::TestController& c = follower(dog);
    dog.walkDistance = 3.0f;
    // A moving character gets no call and keeps its distance of 3, which the next step still
    // needs.
    c.moving = true;
    step(dog);
    EXPECT_TRUE(c.calls.empty()) << "already on its way";
    c.moving = false;
    step(dog);
    EXPECT_EQ(c.calls, std::vector<std::string>{"follow hero 1.000000 3.000000"});
    // The refused follow is recorded too: one sent, one refused, so 2 calls, and the dialog step
    // below adds none.
    c.follows = false;
    step(dog);
    EXPECT_EQ(dog.walkDistance, -1.0f);

    dog.walkDistance = 3.0f;
    world.dialog = true;
    step(dog);
    EXPECT_EQ(c.calls.size(), 2u) << "the main dialog holds followers";
    EXPECT_EQ(dog.walkDistance, 3.0f);
}

// Where nobody sees it, a follower within reach turns to the main character; one farther
// away is put on a free place of the trail.
TEST_F(ModelFollowTest, AnUnseenFollowerFacesTheMainCharacterOrJumpsToTheTrail)
{
    Model& dog = place(chest(), "dog");
    test::TestController& c = follower(dog);
    c.moving = true;
    dog.walkDistance = 5.0f;
    Pose turned;
    turned.rotation.row[0] = {0.0f, 0.0f, 1.0f};
    turned.rotation.row[2] = {-1.0f, 0.0f, 0.0f};
    dog.moveToPose(turned);
    step(dog);
    EXPECT_EQ(dog.pose().rotation.row[0], (Vector3{1.0f, 0.0f, 0.0f})) << "turned to face +x";
    EXPECT_EQ(dog.pose().rotation.row[2], (Vector3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(dog.pose().translation, Vector3{}) << "not moved";

    // The hero is 4 away: 5 was within reach and only turned the dog, 3 is not and asks for the
    // trail.
    dog.walkDistance = 3.0f;
    step(dog);
    EXPECT_EQ(dog.pose().translation, Vector3{}) << "no free place on the trail";
    host.freeTrail = true;
    host.trailPose.translation = {3.5f, 0.0f, 1.0f};
    step(dog);
    EXPECT_EQ(dog.pose().translation, host.trailPose.translation);
    EXPECT_EQ(c.calls, std::vector<std::string>{"cancelMove"});
}

} // namespace
} // namespace qm
