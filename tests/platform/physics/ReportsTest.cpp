/*
 * Checks which trigger and contact events reach the report objects, and how often. The Reports
 * fixture installs two recorders on the scene before a test adds actors; run() then makes the
 * scene call them, and the tests compare the recorded lists. What arrives depends on the shape's
 * trigger flags, on the group collision table and on the flags set for a pair of actor groups.
 * Counts are exact, so one repeated or missing event fails a test.
 */
#include "PhysicsFixture.h"

namespace qm::phys::test {
namespace {

struct TriggerEvent {
    std::string trigger, other;
    std::uint32_t status;
    bool operator==(const TriggerEvent&) const = default;
};

class RecordingTriggers final : public TriggerReport {
public:
    void onTrigger(Shape& trigger, Shape& other, std::uint32_t status) override
    {
        events.push_back({trigger.name(), other.name(), status});
    }
    std::vector<TriggerEvent> events;
};

class RecordingContacts final : public ContactReport {
public:
    void onContactNotify(Actor& a, Actor& b, std::uint32_t events) override
    {
        // Adds the two ids because the order of the pair is not fixed: ground 100 and box 1 give
        // 101 either way round.
        log.push_back({a.userData() + b.userData(), events});
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> log;
};

class Reports : public PhysicsFixture {
protected:
    Reports()
    {
        scene->setTriggerReport(&triggers);
        scene->setContactReport(&contacts);
    }

    // Makes a static zone in group 6. With the default flags the tests get enter and leave but no
    // stay; passing ShapeTriggerEnable brings stay as well.
    Actor* trigger(Vec3 pos, Vec3 half, std::uint32_t flags = 0x43)
    {
        ActorDesc desc;
        desc.globalPose.pos = pos;
        desc.group = 6;
        ShapeDesc shape;
        shape.dimensions = half;
        shape.flags = flags;
        shape.group = 6;
        shape.name = "zone";
        desc.shapes.push_back(shape);
        return scene->createActor(desc);
    }

    RecordingTriggers triggers;
    RecordingContacts contacts;
};

TEST_F(Reports, ABodyFallingThroughATriggerEntersThenLeaves)
{
    trigger({0, 2, 0}, {1, 0.25f, 1});
    // The zone spans y from 1.75 to 2.25, so a ball of radius 0.2 enters at about y = 2.45 and is
    // out below 1.55. In 60 steps it falls some 2.8 m, well past both.
    Actor* ball = sphere({0, 3, 0}, 0.2f);
    ball->shape(0).setName("ball");
    run(60);
    ASSERT_EQ(triggers.events.size(), 2u);
    EXPECT_EQ(triggers.events[0], (TriggerEvent{"zone", "ball", TriggerEnter}));
    EXPECT_EQ(triggers.events[1], (TriggerEvent{"zone", "ball", TriggerLeave}));
}

TEST_F(Reports, StayIsReportedOnlyWhenAsked)
{
    trigger({0, 0, 0}, {1, 1, 1}, ShapeTriggerEnable);
    ActorDesc desc;
    desc.hasBody = true;
    // A kinematic body is not moved by gravity, so it stays in the zone for all steps.
    desc.body.flags = BodyKinematic;
    desc.group = 2;
    ShapeDesc shape;
    shape.group = 2;
    shape.dimensions = {0.2f, 0.2f, 0.2f};
    desc.shapes.push_back(shape);
    scene->createActor(desc);
    run(3);
    // One event per step: an enter on the first, and stay by the third.
    ASSERT_EQ(triggers.events.size(), 3u);
    EXPECT_EQ(triggers.events[0].status, TriggerEnter);
    EXPECT_EQ(triggers.events[2].status, TriggerStay);
}

// After a restore the trigger already counted what lies inside it: settling takes the
// overlaps of that moment as known, so only a later leave is reported.
TEST_F(Reports, SettledTriggersReportNoEnterForWhatIsAlreadyInside)
{
    trigger({0, 0, 0}, {1, 1, 1});
    ActorDesc desc;
    desc.hasBody = true;
    desc.body.flags = BodyKinematic;
    desc.group = 2;
    ShapeDesc shape;
    shape.group = 2;
    shape.dimensions = {0.2f, 0.2f, 0.2f};
    shape.name = "box";
    desc.shapes.push_back(shape);
    Actor* box = scene->createActor(desc);
    // Must come after both actors are made, since it records only the overlaps present at the
    // call.
    scene->settleTriggers();
    run(3);
    EXPECT_TRUE(triggers.events.empty());
    // Identity rotation at y = 10: the box is taken out of the zone in one jump, and the next step
    // reports the leave.
    box->setGlobalPose(Pose{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 10, 0}});
    run(1);
    EXPECT_EQ(triggers.events, (std::vector<TriggerEvent>{{"zone", "box", TriggerLeave}}));
}

TEST_F(Reports, GroupsThatDoNotMeetTheTriggerAreNotReported)
{
    trigger({0, 2, 0}, {1, 0.25f, 1});
    // The zone is in group 6 and the ball in group 1, so this switches off the pair's meeting, and
    // with it the report.
    scene->setGroupCollisionFlag(6, 1, false);
    sphere({0, 3, 0}, 0.2f, 1);
    run(60);
    EXPECT_TRUE(triggers.events.empty());
}

TEST_F(Reports, StaticActorsNeverEnterATrigger)
{
    trigger({0, 0, 0}, {1, 1, 1});
    box({0, 0, 0}, {0.2f, 0.2f, 0.2f}, false, 4, 9); // a group that meets triggers, but static
    run(2);
    EXPECT_TRUE(triggers.events.empty());
}

TEST_F(Reports, TriggerShapesAreNotSolid)
{
    trigger({0, 2, 0}, {1, 0.25f, 1});
    Actor* ball = sphere({0, 3, 0}, 0.2f);
    run(100);
    // There is no ground here. A solid zone would have held the ball at about y = 2.45.
    EXPECT_LT(ball->globalPose().pos.y, 0.0f);
}

TEST_F(Reports, ContactsStartAndEndForGroupsThatAskForThem)
{
    box({0, -0.5f, 0}, {5, 0.5f, 5}, false, 0, 100);
    // Its underside starts 0.1 m above the ground, so the touch begins during the run and is seen
    // as a start.
    box({0, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, true, 2, 1);
    box({3, 0.6f, 0}, {0.5f, 0.5f, 0.5f}, true, 4, 2); // groups 0 and 4 ask for nothing
    scene->setActorGroupPairFlags(0, 2, NotifyOnStartTouch | NotifyOnEndTouch);
    run(40);
    // Resting on the ground for the remaining steps must add nothing: a start is reported once per
    // touch.
    ASSERT_EQ(contacts.log.size(), 1u);
    EXPECT_EQ(contacts.log[0], (std::pair<std::uint32_t, std::uint32_t>{101, NotifyOnStartTouch}));
    // Index 1 is the box of group 2, the second actor made. Lifting it away ends the touch.
    scene->actors()[1]->setGlobalPose(Pose{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 10, 0}});
    run(2);
    ASSERT_EQ(contacts.log.size(), 2u);
    EXPECT_EQ(contacts.log[1].second, std::uint32_t(NotifyOnEndTouch));
}

TEST_F(Reports, ReportsArriveWhileTheSceneStillSimulates)
{
    struct Probe final : TriggerReport {
        Scene* scene;
        bool simulating = false;
        // The scene still counts as simulating during the callback, so a report that made or
        // released actors here would be refused, as for any change between simulate and
        // fetchResults.
        void onTrigger(Shape&, Shape&, std::uint32_t) override { simulating = scene->isSimulating(); }
    } probe;
    probe.scene = scene;
    scene->setTriggerReport(&probe);
    trigger({0, 0, 0}, {1, 1, 1});
    sphere({0, 0, 0}, 0.2f);
    run(1);
    EXPECT_TRUE(probe.simulating);
}

} // namespace
} // namespace qm::phys::test
