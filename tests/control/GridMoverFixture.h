/*
 * Sets up models that can walk: SetUp writes a flat grid and a one-rule animation map to memory
 * streams, builds them into the fixture's data and then installs the path-finding config and the
 * two fake worlds through global setters. A model asks GridWorld for its grid and gets back a
 * numeric id, while the Grid object stays owned by GridWorld. Waypoints answers target lookups
 * from a map that the test fills by hand. TearDown has to drop the models before the grids and
 * worlds they use.
 */
#pragma once

#include "CharacterFixture.h"
#include "animation/AnimCtrlRulesData.h"
#include "animation/AnimCtrlRulesManager.h"
#include "control/TargetWorld.h"
#include "core/config/IniFile.h"
#include "pathfind/Grid.h"
#include "pathfind/PathFindSettings.h"
#include "pathgrid/GridBuilder.h"
#include "pathgrid/KzGridData.h"
#include "pathgrid/PathGridDataManager.h"
#include "support/Bytes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// Waypoints by name; the nearest of a prefix for the braced form.
class Waypoints : public TargetWorld {
public:
    bool hasScene() const override { return true; }
    bool findNearestWaypoint(const char* prefix, const Vector3&, Pose& out) override
    {
        // The map iterates in name order, so among several matches the alphabetically first one
        // wins and the position argument plays no part. With no match, out keeps its old contents.
        for (const auto& [name, pose] : poses)
            if (name.starts_with(prefix)) {
                out = pose;
                return true;
            }
        return false;
    }
    bool findWaypoint(const char* name, Pose& out) override
    {
        const auto it = poses.find(name);
        if (it == poses.end())
            return false;
        out = it->second;
        return true;
    }
    // There are no models to target here: the lookup yields 0, and the pose and grid queries
    // refuse whatever id they get.
    uint32_t findModel(const char*) override { return 0; }
    bool modelPose(uint32_t, Pose&) override { return false; }
    bool gridReady(uint32_t) override { return false; }
    bool isOnPathGrid(uint32_t, Vector3&) override { return false; }

    std::map<std::string, Pose> poses;
};

// Grid objects over a flat 12 x 8 walk grid of unit cells ("grid_hall"), made on request.
class GridWorld : public FakeCharacterWorld {
public:
    explicit GridWorld(PathGridDataManager& grids) : grids_(grids) {}
    bool animatorLog() const override { return log; }
    AnimCtrlRulesManager* animationRules() override { return rules; }
    uint32_t createGrid(Model& model) override
    {
        // Counts requests, including those that withGrid turns down with id 0.
        ++created;
        if (!withGrid)
            return 0;
        made.emplace_back(Grid::createInScene(false, grids_.findOrCreate("grid_hall"), nullptr, model.displayName()));
        return uint32_t(made.back()->id());
    }
    void deleteGrid(uint32_t id) override
    {
        // Ids are narrowed to uint32_t just as createGrid returned them, so both sides compare
        // alike. An id that matches nothing still raises deleted.
        std::erase_if(made, [id](const std::unique_ptr<Grid>& g) { return uint32_t(g->id()) == id; });
        ++deleted;
    }

    bool log = false;
    bool withGrid = true;
    // Movers made while set play the rules map "chest".
    AnimCtrlRulesManager* rules = nullptr;
    int created = 0;
    int deleted = 0;
    std::vector<std::unique_ptr<Grid>> made;

private:
    PathGridDataManager& grids_;
};

inline Pose at(float x, float z, const Vector3& facing = {1.0f, 0.0f, 0.0f})
{
    // The default facing (1, 0, 0) crossed with up (0, 1, 0) gives (0, 0, 1), so the rows are the
    // plain axes. Pass a unit vector that is not vertical: facing itself is stored unnormalized,
    // and a vertical one makes the cross product zero.
    Pose p;
    p.rotation.row[0] = facing;
    p.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    p.rotation.row[2] = normalize(cross(facing, {0.0f, 1.0f, 0.0f}));
    p.translation = {x, 0.0f, z};
    return p;
}

// The rules map "chest": one rule on the first channel for every state, blending in 0.5 s.
inline std::vector<uint8_t> blendingRules()
{
    AnimCtrlRule rule;
    rule.masks.fill(0xffffffffu);
    AnimationSequenceItem& item = rule.items.emplace_back();
    item.name = "idle";
    item.length = 1.04;
    item.period = 0.5;
    item.count = 1.0;
    item.speed = 1.0;
    AnimCtrlRulesData rules;
    rules.name = "chest";
    rules.channels[0] = {rule};
    MemoryStream out(true);
    rules.write(out);
    return streamBytes(out);
}

// Movers over the walk grid: models commanded to waypoints of a flat 12 x 8 grid.
class GridMoverFixture : public CharacterFixture {
protected:
    void SetUp() override
    {
        CharacterFixture::SetUp();
        GridLattice lattice;
        lattice.heightScale = 10.0f;
        GridBuilder builder(12, 8, lattice);
        KzGridData grid;
        builder.build(grid);
        MemoryStream file;
        grid.writeFile(file);
        // The local stream named file hides the inherited method, hence this->. If the build
        // fails, the assertion leaves SetUp before the worlds are installed; GoogleTest then skips
        // the test body but still runs TearDown.
        ASSERT_TRUE(build({this->file(".grid", "grid_hall", streamBytes(file)),
                           this->file(".adb", "chest", blendingRules())}));
        setPathFindConfig(&config);
        setCharacterWorld(&gridWorld);
        setTargetWorld(&waypoints);
    }
    void TearDown() override
    {
        // Models go while gridWorld and its grids are still alive, so a model can still hand back
        // its grid as it is destroyed.
        models.clear();
        gridWorld.made.clear();
        setTargetWorld(nullptr);
        setPathFindConfig(nullptr);
        CharacterFixture::TearDown();
    }

    IniFile config;
    // Declared before gridWorld, which keeps a reference to it. The rules manager below is not
    // connected by SetUp: a test that wants it sets gridWorld.rules.
    PathGridDataManager grids{context};
    AnimCtrlRulesManager rules{db, context};
    GridWorld gridWorld{grids};
    Waypoints waypoints;
    double time = 0.0;
};

} // namespace qm::test
