/*
 * Checks when a model's action zones are offered to the player's view. The fixture places a model
 * with one zone, and each test changes one condition, such as position, occluder, screen mode,
 * cursor, range or camera, before running the update. What the update offers is collected in the
 * host's view, which the tests inspect. The outline helpers are also tested alone on plain points.
 */
#include "ModelObjectFixture.h"
#include "model/KzModelDefault.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// One model with one enabled zone: a box of half size 0.5 around the model's origin, seen by
// a camera 10 units in front of it.
class ModelActionsTest : public test::ModelObjectFixture {
protected:
    // With the bone name cleared the zone follows the model's origin. The zone is enabled only
    // after the push, and the visibility test runs last, so that the model's visibility is settled
    // before a test calls update.
    Model& zoned(const Vector3& at)
    {
        auto resource = test::twoElementModel();
        resource->actionZones[0].bone.clear();
        resource->actionZones[0].size = {0.5f, 0.5f, 0.5f};
        Pose pose;
        pose.translation = at;
        Model& m = place(this->resource("zoned", *resource), "crate", pose);
        EXPECT_TRUE(m.push());
        m.actions().zones.at(0).flags = ActionZone::kEnabled;
        m.visibilityTest();
        return m;
    }
    // Empties the list first, so the result reflects this update alone and not an earlier one in
    // the same test.
    bool offered(Model& m)
    {
        host.view.offered.clear();
        EXPECT_TRUE(m.actions().update());
        return !host.view.offered.empty();
    }
};

TEST_F(ModelActionsTest, AVisibleZoneInRangeIsOfferedAndValid)
{
    Model& m = zoned({0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(offered(m));
    EXPECT_TRUE(m.actions().valid(0));
    EXPECT_FALSE(m.actions().valid(1));
    const Vector3 centre = m.actions().screenPosition(0);
    EXPECT_FLOAT_EQ(centre.x, 512.0f);
    EXPECT_FLOAT_EQ(centre.y, 384.0f);
}

TEST_F(ModelActionsTest, ZonesBehindOrBesideTheScreenHaveNoOutline)
{
    // The camera is 10 units in front of the origin, so the first place is behind it and the
    // second far to the side.
    for (const Vector3& at : {Vector3{0.0f, 0.0f, 20.0f}, Vector3{-100.0f, 0.0f, 0.0f}}) {
        Model& m = zoned(at);
        EXPECT_FALSE(offered(m)) << at.x << " " << at.z;
        std::vector<Vector3> outline;
        EXPECT_FALSE(m.actions().outline(0, outline)) << at.x << " " << at.z;
        models.clear();
    }
}

TEST_F(ModelActionsTest, AnOccluderHidesTheZoneOnlyWhenMoreThanHalfAUnitNearer)
{
    Model& m = zoned({0.0f, 0.0f, 0.0f});
    // The zone is 10 units away. A hit at 9.4 is 0.6 nearer and hides it; one at 9.6 is only 0.4
    // nearer and does not.
    for (auto [hit, seen] : {std::pair{9.4f, false}, std::pair{9.6f, true}}) {
        host.occluder = hit;
        EXPECT_EQ(offered(m), seen) << hit;
    }
}

TEST_F(ModelActionsTest, InTheTwoDimensionalModesOnlyAZoneUnderTheCursorIsOffered)
{
    Model& m = zoned({0.0f, 0.0f, 0.0f});
    host.mode = 3;
    host.cursorX = 512.0f;
    // The zone's centre is at (512, 384), so 6 pixels below it is still inside the outline, while
    // x = 10 is far outside.
    host.cursorY = 390.0f;
    EXPECT_TRUE(offered(m));
    host.cursorX = 10.0f;
    EXPECT_FALSE(offered(m));
}

TEST_F(ModelActionsTest, ThreeDimensionalRangeLimitsTheOffer)
{
    Model& m = zoned({0.0f, 0.0f, 0.0f});
    // A range of 5 does not reach the zone at 10 units; the model's own limit of 20 then does.
    host.view.range = 5.0f;
    EXPECT_FALSE(offered(m));
    m.actions().maxRange3d = 20.0f;
    EXPECT_TRUE(offered(m));
}

TEST_F(ModelActionsTest, WithoutACameraTheUpdateFails)
{
    Model& m = zoned({0.0f, 0.0f, 0.0f});
    host.withCamera = false;
    EXPECT_FALSE(m.actions().update());
    EXPECT_TRUE(logged("Object [crate] action update require scene camera"));
}

TEST_F(ModelActionsTest, InteriorPointsLeaveTheOutline)
{
    // A square of side 10 with two points inside, (6, 3) and (2, 2), which must go and leave the
    // four corners.
    std::vector<Vector3> outline{{0, 0, 0}, {10, 0, 0}, {6, 3, 0}, {0, 10, 0}, {10, 10, 0}, {2, 2, 0}};
    ModelActions::dropInteriorPoints(outline);
    EXPECT_EQ(outline.size(), 4u);
    EXPECT_TRUE(ModelActions::containsPoint(outline, 3.0f, 6.0f));
    // The centre of a square lies on a diagonal of every triangle of its corners.
    EXPECT_FALSE(ModelActions::containsPoint(outline, 5.0f, 5.0f));
    EXPECT_FALSE(ModelActions::containsPoint(outline, 11.0f, 5.0f));
    // Two points form no triangle, so nothing can be inside.
    EXPECT_FALSE(ModelActions::containsPoint({{0, 0, 0}, {10, 0, 0}}, 1.0f, 0.0f));
}

} // namespace
} // namespace qm
