// A portal's planes test a box's corners four at once (BoxCorners) as the literal walk tests
// them one at a time: on random portals, eyes and boxes, on boxes that touch the planes, and
// on corners that lie exactly in one.
#include <gtest/gtest.h>

#include "PortalViewpoint.h"
#include "scene/PortalPlanes.h"
#include "scene/pvs/PvsArea.h"

#include <random>

namespace qm::test {
namespace {

using Random = std::mt19937;

float between(Random& random, float a, float b)
{
    return std::uniform_real_distribution<float>(a, b)(random);
}

Vector3 pointWithin(Random& random, float reach)
{
    return {between(random, -reach, reach), between(random, -reach, reach), between(random, -reach, reach)};
}

Vector3 direction(Random& random)
{
    for (;;) {
        const Vector3 v = pointWithin(random, 1);
        if (length(v) > 0.2f && length(v) <= 1.0f)
            return normalize(v);
    }
}

// A box at `centre`, square to the axes or turned to look along `forward`.
IntersectionOBBox boxAt(const Vector3& centre, const Vector3* forward, const Vector3& extents)
{
    Pose pose = forward != nullptr ? lookingAlong(centre, *forward) : Pose{};
    pose.translation = centre;
    IntersectionOBBox box;
    box.setMatrixAndExtents(pose, extents);
    return box;
}

bool oneCornerAtATime(const PortalPlanes& planes, const IntersectionOBBox& box)
{
    for (const ClipPlane& plane : planes)
        if (PortalPlanes::cutsOff(plane, box))
            return true;
    return false;
}

TEST(PortalPlanes, FourCornersAtOnceCutOffWhatOneCornerAtATimeCutsOff)
{
    Random random(20261218);
    int32_t cut = 0, kept = 0;
    for (int32_t n = 0; n < 20000; ++n) {
        PvsPortal portal(nullptr);
        const Vector3 facing = direction(random);
        const bool square = random() % 3 == 0;
        portal.box = boxAt(pointWithin(random, 4), square ? nullptr : &facing,
                           {between(random, 0.01f, 0.3f), between(random, 0.2f, 3), between(random, 0.2f, 3)});
        const PortalPlanes planes(portal, pointWithin(random, 8));
        // Boxes anywhere, the portal's own box, whose corners lie in its edge planes, and
        // boxes beside it whose faces lie in its opening.
        const OrientedBox& own = portal.box.box();
        IntersectionOBBox box;
        const uint32_t kind = random() % 3;
        if (kind == 0) {
            const Vector3 turned = direction(random);
            const Vector3 extents{between(random, 0.01f, 2), between(random, 0.01f, 2), between(random, 0.01f, 2)};
            box = boxAt(pointWithin(random, 8), random() % 2 ? nullptr : &turned, extents);
        } else if (kind == 1) {
            box = portal.box;
        } else {
            const Vector3 normal = own.axes[0] * (random() % 2 ? 1.0f : -1.0f);
            const float half = between(random, 0.01f, 1);
            box = boxAt(own.center + normal * (own.halfExtents.x + half), square ? nullptr : &facing,
                        {half, between(random, 0.2f, 3), between(random, 0.2f, 3)});
        }
        const bool literal = oneCornerAtATime(planes, box);
        ASSERT_EQ(PlaneLanes(planes).cutOff(BoxCorners(box.box())), literal) << "case " << n;
        ASSERT_EQ(planes.cutOff(box), literal) << "case " << n;
        (literal ? cut : kept) += 1;
    }
    EXPECT_GT(cut, 4000);
    EXPECT_GT(kept, 4000);
}

// A corner in the plane of the opening is not in front of it: the box behind the opening
// whose nearest face lies in it is cut off, one a step further on is not.
TEST(PortalPlanes, ACornerInTheOpeningsPlaneIsNotInFrontOfIt)
{
    PvsPortal portal(nullptr);
    portal.box = boxAt({2, 0, 0}, nullptr, {0.25f, 1, 1});
    const PortalPlanes planes(portal, {-4, 0, 0});
    struct Case {
        float centreX;
        bool cut;
    };
    for (const Case& c : {Case{1.0f, true}, Case{1.0f + 1.0f / 64, false}, Case{-3.0f, true}}) {
        const IntersectionOBBox box = boxAt({c.centreX, 0, 0}, nullptr, {1, 0.5f, 0.5f});
        EXPECT_EQ(PlaneLanes(planes).cutOff(BoxCorners(box.box())), c.cut) << c.centreX;
        EXPECT_EQ(planes.cutOff(box), c.cut) << c.centreX;
    }
}

} // namespace
} // namespace qm::test
