#include "CameraShotFixture.h"
#include "camera/CameraPlaybackItem.h"
#include "camera/CameraShotMath.h"
#include "objects/TestObjects.h"

namespace qm {
namespace {

using test::CameraTestContext;
using test::distance;
using test::LogCapture;

// A camera at (0, 0, 10) looking at the origin, a hero at the origin with a head bone and a
// point waypoint "spot".
class CameraCommandEvalTest : public ::testing::Test {
protected:
    CameraCommandEvalTest()
    {
        ObjectRepository::setCurrent(&repository);
        context.waypoints.push_back(test::cameraWaypoint("c", {0.0f, 0.0f, 10.0f}));
        auto spot = KzPose::create(KzPose::TYPE_POINT);
        spot->name = "spot";
        spot->pose.translation = {5.0f, 0.0f, 0.0f};
        context.waypoints.push_back(std::move(spot));
        hero.hasPose = true;
        hero.bones = {"bip01 head", "head"};
        context.objects.push_back(&hero);
    }
    ~CameraCommandEvalTest() override { ObjectRepository::setCurrent(nullptr); }

    // The first shot of the text evaluated on a fresh item.
    bool evaluate(const char* text)
    {
        CameraCommandList list;
        EXPECT_TRUE(list.compile(text)) << text;
        item = CameraPlaybackItem{};
        item.command = list.commands().front();
        return CameraCommand::evaluate(context, item, start);
    }
    Pose pose() const { return poseOf(item.rotation, item.position); }

    LogCapture log;
    ObjectRepository repository;
    CameraTestContext context;
    test::TestObject hero{GO_MODEL, "hero"};
    CameraPlaybackItem item;
    Pose start{};
};

TEST_F(CameraCommandEvalTest, ModifiersMoveTheBaseCamera)
{
    struct Case {
        const char* text;
        Vector3 position;
        Vector3 z;
    };
    const Case cases[] = {
        {"[c]", {0, 0, 10}, {0, 0, 1}},
        {"[c z 200]", {0, 0, 8}, {0, 0, 1}},
        {"[c p 100,50]", {1, 0.5f, 10}, {0, 0, 1}},
        // Orbits about a point 10 in front (the origin) and 3 in front.
        {"[c @1000 r 90]", {10, 0, 0}, {1, 0, 0}},
        {"[c @300 r 90]", {3, 0, 7}, {1, 0, 0}},
        {"[c @spot r 180]", {10, 0, -10}, {0, 0, -1}},
        {"[c *hero:150]", {0, 0, 10}, normalize(Vector3{0, -1.5f, 10})},
        {"[c p 500 *spot:0]", {5, 0, 10}, {0, 0, 1}},
        {"[current]", {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(evaluate(c.text)) << c.text;
        EXPECT_LT(distance(pose().translation, c.position), 2e-3f) << c.text;
        EXPECT_LT(distance(pose().rotation.row[2], c.z), 2e-3f) << c.text;
    }
    // Twist rolls the X axis about the view.
    ASSERT_TRUE(evaluate("[c t 90]"));
    EXPECT_LT(distance(pose().rotation.row[0], {0, 1, 0}), 2e-3f);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(CameraCommandEvalTest, TargetsAimAtBonesObjectsAndWaypoints)
{
    // The default bone "bip01 head" is bone 0: the test object puts it one unit up.
    ASSERT_TRUE(evaluate("[c *hero]"));
    EXPECT_EQ(item.aimPose.translation, (Vector3{0, 1, 0}));
    EXPECT_EQ(item.aim, 1);
    ASSERT_TRUE(evaluate("[c *hero:head]"));
    EXPECT_EQ(item.aimPose.translation, (Vector3{0, 2, 0}));
    ASSERT_TRUE(evaluate("[c *spot:100]"));
    EXPECT_EQ(item.aimPose.translation, (Vector3{5, 1, 0}));
    // "link" takes the target's pose and does not aim.
    hero.pose.translation = {0, 0, 4};
    ASSERT_TRUE(evaluate("[link *hero:0]"));
    EXPECT_EQ(item.aim, 0);
    EXPECT_EQ(pose().translation, (Vector3{0, 0, 4}));
}

TEST_F(CameraCommandEvalTest, MissingLinksFailWithTheirMessages)
{
    struct Case {
        const char* text;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"[nowhere]", {"Can't find camera with name [nowhere]"}},
        {"[c *ghost]", {"Can't find waypoint position object with name [ghost]"}},
        {"[c @ghost:0]", {"Can't find waypoint position object with name [ghost]"}},
        {"[c *hero:tail]",
         {"Camera target: Can't find bone [tail] in model [hero]", "Remove bone link from this camera target"}},
        {"[link]", {"Expected object name for camera target"}},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        item.position = {7, 7, 7};
        EXPECT_FALSE(evaluate(c.text)) << c.text;
        EXPECT_EQ(capture.texts(), c.messages) << c.text;
    }
    // The missing bone is removed from the item's target: the next evaluation aims at the object.
    ASSERT_FALSE(evaluate("[c *hero:tail]"));
    EXPECT_STREQ(item.command.target.bone, "");
    EXPECT_TRUE(CameraCommand::evaluate(context, item, start));
}

} // namespace
} // namespace qm
