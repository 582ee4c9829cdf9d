/*
 * Checks what can be asked of a scene without stepping it: closest-hit rays, oriented box overlaps
 * and shape bounds, each narrowed by static or dynamic kind, group mask or distance. It also
 * covers the way from a mesh descriptor through cooking to an SDK mesh and a shape that uses it.
 * Queries builds a two-triangle floor along that way and keeps the mesh, so tests can follow its
 * reference count. The plain cooking tests need no SDK at all.
 */
#include <cmath>

#include "PhysicsFixture.h"

#include "platform/physics/Cooking.h"
#include "platform/physics/Mesh.h"

namespace qm::phys::test {
namespace {

class Queries : public PhysicsFixture {
protected:
    // A 20 × 20 floor at y = 0 of two triangles, each with its own material index.
    Actor* meshFloor(std::uint16_t group = 7)
    {
        MeshDesc desc;
        desc.points = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
        // The triangles share the diagonal x = z. The first covers the side where x > z and has
        // material 3, the second the side where x < z and has material 5.
        desc.triangles = {{0, 2, 1}, {0, 3, 2}};
        desc.materialIndices = {3, 5};
        std::vector<std::uint8_t> cooked;
        EXPECT_TRUE(cookMesh(desc, cooked));
        mesh = sdk->createMesh(cooked);
        ActorDesc actor;
        actor.group = group;
        ShapeDesc shape;
        shape.type = ShapeType::Mesh;
        shape.mesh = mesh;
        shape.group = group;
        shape.materialIndex = 1;
        // With this flag a hit reports the struck triangle's index, 3 or 5, instead of the shape's
        // own 1.
        shape.flags |= ShapeFeatureIndices;
        actor.shapes.push_back(shape);
        return scene->createActor(actor);
    }

    Mesh* mesh = nullptr;
};

TEST_F(Queries, RaysFindTheClosestShapeWithItsNormalAndTriangleMaterial)
{
    meshFloor();
    RaycastHit hit;
    // At x = 5, z = -2 the ray meets the first triangle, 3 m below its origin.
    Ray down{{5, 3, -2}, {0, -1, 0}};
    Shape* shape = scene->raycastClosestShape(down, ShapesType::All, hit);
    ASSERT_NE(shape, nullptr);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.worldNormal.y, 1.0f, 1e-3f);
    EXPECT_EQ(hit.materialIndex, 3);
    down.origin = {-5, 3, 2};
    ASSERT_NE(scene->raycastClosestShape(down, ShapesType::All, hit), nullptr);
    EXPECT_EQ(hit.materialIndex, 5);
    // The lid's top is at y = 1.5, so it hides the floor and halves the distance from 3 to 1.5.
    // Its shape sets no material index, hence 0.
    Actor* lid = box({-5, 1, 2}, {0.5f, 0.5f, 0.5f}, true, 4);
    EXPECT_EQ(&scene->raycastClosestShape(down, ShapesType::All, hit)->actor(), lid);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    EXPECT_EQ(hit.materialIndex, 0);
}

TEST_F(Queries, RaysSkipFilteredShapes)
{
    meshFloor(7);
    box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, true, 4);
    Ray down{{0, 3, 0}, {0, -1, 0}};
    RaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(down, ShapesType::Static, hit)->actor().isDynamic(), false);
    // A group passes when its bit is set. Clearing bit 4 takes the box out, and the ray goes on to
    // the floor in group 7.
    EXPECT_EQ(scene->raycastClosestShape(down, ShapesType::All, hit, ~(1u << 4))->group(), 7);
    EXPECT_EQ(scene->raycastClosestShape(down, ShapesType::All, hit, 1u << 2), nullptr);
    // The box's top is 1.5 m away and the floor 3 m, so a reach of 2 finds the box but, with
    // static shapes only, nothing.
    EXPECT_EQ(scene->raycastClosestShape(down, ShapesType::All, hit, kAllGroups, 2.0f)->group(), 4);
    EXPECT_EQ(scene->raycastClosestShape(down, ShapesType::Static, hit, kAllGroups, 2.0f), nullptr);
    // Actors are listed in the order they were made: index 0 is the floor, index 1 the box.
    scene->actors()[1]->shape(0).setFlag(ShapeDisableRaycasting, true);
    EXPECT_EQ(scene->raycastClosestShape(down, ShapesType::All, hit)->group(), 7);
}

TEST_F(Queries, OrientedBoxesOverlapShapesOfTheirGroups)
{
    box({0, 0, 0}, {1, 1, 1}, false, 3);
    // The probe's underside is at 1.5 - 0.6 = 0.9, just below the box's top at 1. Raised to 1.7 it
    // is at 1.1 and clears it.
    OrientedBox probe{{0, 1.5f, 0}, {0.4f, 0.6f, 0.4f}, {}};
    EXPECT_TRUE(scene->overlapOrientedBox(probe, ShapesType::All));
    EXPECT_FALSE(scene->overlapOrientedBox(probe, ShapesType::All, ~(1u << 3)));
    EXPECT_FALSE(scene->overlapOrientedBox(probe, ShapesType::Dynamic));
    probe.center.y = 1.7f;
    EXPECT_FALSE(scene->overlapOrientedBox(probe, ShapesType::All));
}

TEST_F(Queries, ShapesReportWorldBounds)
{
    Actor* b = box({1, 2, 3}, {0.5f, 1, 2}, false);
    // Centre plus or minus half extents gives x from 0.5 to 1.5, y from 1 to 3 and z from 1 to 5.
    // The second box tested below starts at y = 4 and so misses.
    Vec3 lo, hi;
    b->shape(0).worldBounds(lo, hi);
    EXPECT_NEAR(lo.x, 0.5f, 0.05f);
    EXPECT_NEAR(hi.z, 5.0f, 0.05f);
    EXPECT_TRUE(b->shape(0).overlapsAabb({1, 0, 1}, {2, 1, 2}));
    EXPECT_FALSE(b->shape(0).overlapsAabb({1, 4, 1}, {2, 5, 2}));
}

TEST_F(Queries, MeshesInUseCannotBeReleased)
{
    Actor* floor = meshFloor();
    EXPECT_EQ(mesh->referenceCount(), 1u);
    // The shape's reference blocks the release; it goes away with the actor, so the actor has to
    // be released first.
    EXPECT_FALSE(sdk->releaseMesh(*mesh));
    scene->releaseActor(*floor);
    EXPECT_EQ(mesh->referenceCount(), 0u);
    EXPECT_TRUE(sdk->releaseMesh(*mesh));
    EXPECT_TRUE(sdk->meshes().empty());
}

// One flat triangle: a valid triangle mesh, but no hull.
MeshDesc flatTriangle()
{
    MeshDesc desc;
    desc.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    desc.triangles = {{0, 1, 2}};
    return desc;
}

TEST(Cooking, RoundTripsAndRefusesBrokenMeshes)
{
    MeshDesc desc = flatTriangle();
    std::vector<std::uint8_t> cooked;
    ASSERT_TRUE(cookMesh(desc, cooked));
    MeshDesc back;
    ASSERT_TRUE(readCookedMesh(cooked, back));
    EXPECT_EQ(back.triangles, desc.triangles);
    // Every proper prefix, the empty one included, must be refused, so no read may run past the
    // end of the data.
    for (std::size_t n = 0; n < cooked.size(); ++n)
        EXPECT_FALSE(readCookedMesh(std::span(cooked).first(n), back)) << n;
    MeshDesc bad = desc;
    bad.triangles[0][2] = 3; // past the points
    std::vector<std::uint8_t> none;
    EXPECT_FALSE(cookMesh(bad, none));
    // A refused cook leaves the output untouched.
    EXPECT_TRUE(none.empty());
    bad = desc;
    bad.materialIndices = {1, 2}; // not one per triangle
    EXPECT_FALSE(cookMesh(bad, none));
    MeshDesc hull;
    hull.convex = true;
    hull.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, NAN}};
    EXPECT_FALSE(cookMesh(hull, none));
    // Makes the last point finite, so the next refusal is down to the triangle alone: four points
    // allow indices 0 to 3.
    hull.points[3].z = 1;
    hull.triangles = {{0, 1, 4}}; // past the points
    EXPECT_FALSE(cookMesh(hull, none));
}

TEST_F(Queries, ConvexShapesNeedAConvexMesh)
{
    std::vector<std::uint8_t> cooked;
    // Cooking succeeds because the mesh is not marked convex; the refusal comes later, when a
    // convex shape asks for it.
    ASSERT_TRUE(cookMesh(flatTriangle(), cooked));
    ActorDesc desc;
    desc.hasBody = true;
    desc.body.mass = 1;
    ShapeDesc shape;
    shape.type = ShapeType::Convex;
    shape.mesh = sdk->createMesh(cooked);
    desc.shapes.push_back(shape);
    EXPECT_EQ(scene->createActor(desc), nullptr);
}

} // namespace
} // namespace qm::phys::test
