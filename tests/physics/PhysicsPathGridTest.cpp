#include "PhysicsTestFixture.h"

#include "pathgrid/GridBuilder.h"
#include "pathgrid/KzGridData.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"

#include <algorithm>

namespace qm::test {
namespace {

// A 10 by 10 walk grid of unit cells on the ground, and one crate model of half size 0.4
// standing on cell (3, 3) at the given height.
class PhysicsPathGrid_ : public PhysicsTestFixture {
protected:
    void SetUp() override
    {
        PhysicsTestFixture::SetUp();
        GridLattice lattice;
        lattice.cellSize = 1.0f;
        lattice.heightScale = 10.0f;
        GridBuilder(10, 10, lattice).build(grid);
    }

    PhysicsModel* crate(float bottom, uint32_t flags = 0)
    {
        KzPhysicsModelData data;
        data.rigits.push_back(boxRigit("crate", {0.4f, 0.4f, 0.4f}, flags));
        data.rigits[0]->rigitToParent.translation = {3.5f, bottom + 0.4f, 3.5f};
        if (!build(modelFiles("crate", data)))
            return nullptr;
        return scene->createPhysicsModel("crate");
    }

    static std::vector<uint32_t> cellsAround(int32_t column, int32_t row, int32_t reach)
    {
        std::vector<uint32_t> cells;
        for (int32_t c = column - reach; c <= column + reach; ++c)
            for (int32_t r = row - reach; r <= row + reach; ++r)
                cells.push_back(makeCellId(r, c));
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    static std::vector<uint32_t> sorted(std::vector<uint32_t> cells)
    {
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    KzGridData grid;
};

TEST_F(PhysicsPathGrid_, BodyBlocksTheCellsItsBoxReachesOnce)
{
    ASSERT_NE(crate(0.0f), nullptr);
    std::vector<uint32_t> blocked, visited;
    EXPECT_TRUE(scene->markPathGrid(blocked, grid, 0.5f, &visited));
    // Boxes of 1.5 cells around each cell centre reach the crate from the next cells too.
    EXPECT_EQ(sorted(blocked), cellsAround(3, 3, 1));
    // Looked at: one cell beyond the cell of the crate's bounds on each side (columns and rows 2..4).
    EXPECT_EQ(sorted(visited), cellsAround(3, 3, 1));
    EXPECT_TRUE(scene->markPathGrid(blocked, grid, 0.5f, &visited));
    EXPECT_EQ(blocked.size(), 9u);
    EXPECT_EQ(visited.size(), 9u);
}

TEST_F(PhysicsPathGrid_, ConfiguredBoxSizeDecidesTheReach)
{
    system->setGridCollisionMultOffset(0.5f);
    ASSERT_NE(crate(0.0f), nullptr);
    std::vector<uint32_t> blocked;
    EXPECT_TRUE(scene->markPathGrid(blocked, grid, 0.5f, nullptr));
    EXPECT_EQ(blocked, cellsAround(3, 3, 0));
}

TEST_F(PhysicsPathGrid_, BodyHigherThanTheToleranceBlocksNothing)
{
    ASSERT_NE(crate(0.8f), nullptr);
    std::vector<uint32_t> blocked, visited;
    EXPECT_TRUE(scene->markPathGrid(blocked, grid, 0.5f, &visited));
    EXPECT_TRUE(blocked.empty());
    EXPECT_EQ(visited.size(), 9u);
}

TEST_F(PhysicsPathGrid_, StaticBodiesMarkOnlyWhenTheirDataSaysSo)
{
    struct Case {
        uint32_t flags;
        size_t blocked;
    };
    const Case cases[] = {
        {KzPhysicsRigit::STATIC, 0},
        {KzPhysicsRigit::STATIC | KzPhysicsRigit::OVERWRITE_PATHFIND | KzPhysicsRigit::LOCK_PATHFIND, 9},
        {KzPhysicsRigit::OVERWRITE_PATHFIND, 0}, // a dynamic body told not to mark
    };
    for (const Case& c : cases) {
        PhysicsModel* model = crate(0.0f, c.flags);
        ASSERT_NE(model, nullptr);
        std::vector<uint32_t> blocked;
        EXPECT_TRUE(scene->markPathGrid(blocked, grid, 0.5f, nullptr));
        EXPECT_EQ(blocked.size(), c.blocked) << std::hex << c.flags;
        ASSERT_TRUE(scene->deletePhysicsModel(model));
    }
}

TEST_F(PhysicsPathGrid_, BodyOutsideTheGridLooksAtNothing)
{
    KzPhysicsModelData data;
    data.rigits.push_back(boxRigit("crate", {0.4f, 0.4f, 0.4f}));
    data.rigits[0]->rigitToParent.translation = {-40.0f, 0.4f, 300.0f};
    ASSERT_TRUE(build(modelFiles("far", data)));
    ASSERT_NE(scene->createPhysicsModel("far"), nullptr);
    std::vector<uint32_t> blocked, visited;
    EXPECT_TRUE(scene->markPathGrid(blocked, grid, 0.5f, &visited));
    EXPECT_TRUE(blocked.empty());
    EXPECT_TRUE(visited.empty());
}

// The scene keeps the walk grid's blocked bits in step with the bodies once every second of game
// time: a cell that stays covered keeps its bit, a freed one loses it at the next update.
TEST_F(PhysicsPathGrid_, TheSceneBlocksTheCoveredCellsAndFreesThemOnceTheBodyGoes)
{
    PhysicsModel* box = crate(0.0f);
    ASSERT_NE(box, nullptr);
    SceneContext context;
    context.gridData = [this](const Scene&) { return &grid; };
    Scene yard("yard", nullptr, &context);
    yard.setPhysicsSceneHandle(makeObjectHandle(scene.get()));
    auto blocked = [&] {
        std::vector<uint32_t> out;
        for (uint32_t id : cellsAround(3, 3, 2))
            if (grid.cell(id)->blocked())
                out.push_back(id);
        return out;
    };
    yard.updateGridObstacles(10.0); // the first call only takes the time
    yard.updateGridObstacles(10.5);
    EXPECT_TRUE(blocked().empty());
    yard.updateGridObstacles(11.0);
    EXPECT_EQ(blocked(), cellsAround(3, 3, 1));
    yard.updateGridObstacles(12.0);
    EXPECT_EQ(blocked(), cellsAround(3, 3, 1));
    EXPECT_EQ(yard.blockedCells().size(), 9u);
    ASSERT_TRUE(scene->deletePhysicsModel(box));
    yard.updateGridObstacles(12.5);
    EXPECT_EQ(blocked(), cellsAround(3, 3, 1));
    yard.updateGridObstacles(13.0);
    EXPECT_TRUE(blocked().empty());
    EXPECT_TRUE(yard.blockedCells().empty());
    yard.setPhysicsSceneHandle(0); // the fixture's physics scene stays the fixture's
    yard.release();
}

} // namespace
} // namespace qm::test
