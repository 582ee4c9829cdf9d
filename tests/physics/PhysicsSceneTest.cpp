/*
 * Checks the physics scene's fixed-step clock, its group tables, its ray query and its saved
 * state. Time goes in through simulate(), is banked in the accumulator and is used up in whole
 * steps of 0.0125 s; fetchResults() has to close a simulation before the next can start. The state
 * tests write the scene to a memory stream and read it, whole, altered or cut short, into a second
 * scene of the same system. That second scene has no SDK scene behind it.
 */
#include "PhysicsTestFixture.h"

#include "core/stream/MemoryStream.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "platform/physics/Scene.h"

namespace qm::test {
namespace {

using PhysicsScene_ = PhysicsTestFixture;

// Gives the number of fixed steps that each call ran, as the growth of the scene's running total.
// Results are fetched inside the loop, because an open simulation would keep the next call from
// starting one.
std::vector<int32_t> stepsPerSubStep(PhysicsScene& scene, double seconds, int count)
{
    std::vector<int32_t> steps;
    FrameTimeStep step;
    step.game.step = seconds;
    for (int i = 0; i < count; ++i) {
        const int32_t before = scene.stepsSimulated();
        scene.simulate(step);
        scene.fetchResults();
        steps.push_back(scene.stepsSimulated() - before);
    }
    return steps;
}

TEST_F(PhysicsScene_, SubStepsSimulateWholeFixedSteps)
{
    // Each call banks about 0.0167 s. The first two leave about 0.0042 and 0.0083. The third
    // reaches 0.025 only to within rounding and runs one step, leaving about 0.0125, so the fourth
    // has about 0.0292 and runs two.
    EXPECT_EQ(stepsPerSubStep(*scene, 1.0 / 60.0, 6), (std::vector<int32_t>{1, 1, 1, 2, 1, 1}));
}

TEST_F(PhysicsScene_, LongSubStepSimulatesFiveStepsAndDropsTheRest)
{
    EXPECT_EQ(stepsPerSubStep(*scene, 0.2, 1), std::vector<int32_t>{5});
    // Five steps use 0.0625 s of the 0.2. The other 0.1375 is thrown away and not banked, so a
    // long frame does not burden the following ones.
    EXPECT_NEAR(scene->accumulator(), 0.0, 1e-9);
}

TEST_F(PhysicsScene_, ShortSubStepStartsNoSimulation)
{
    FrameTimeStep step;
    step.game.step = 0.01;
    scene->simulate(step);
    EXPECT_FALSE(scene->isSimulating());
    EXPECT_EQ(scene->stepsSimulated(), 0);
    // Fetching with no simulation open must leave the banked 0.01 s alone.
    scene->fetchResults();
    EXPECT_DOUBLE_EQ(scene->accumulator(), 0.01);
}

TEST_F(PhysicsScene_, TimeKeepsBankingWhileResultsAreOutstanding)
{
    FrameTimeStep step;
    step.game.step = 0.0125;
    scene->simulate(step);
    ASSERT_TRUE(scene->isSimulating());
    scene->simulate(step); // not fetched yet: no second simulation
    EXPECT_EQ(scene->stepsSimulated(), 1);
    scene->fetchResults();
    EXPECT_FALSE(scene->isSimulating());
    EXPECT_NEAR(scene->accumulator(), 0.0125, 1e-6);
}

// The pairs are picked so that both answers occur. A table left at a single value would fail.
TEST_F(PhysicsScene_, SceneAppliesTheGroupTables)
{
    phys::Scene& nx = *scene->nxScene();
    EXPECT_TRUE(nx.groupCollisionFlag(0, 2));
    EXPECT_FALSE(nx.groupCollisionFlag(0, 1));
    EXPECT_FALSE(nx.groupCollisionFlag(6, 6));
    EXPECT_TRUE(nx.groupCollisionFlag(5, 7));
    EXPECT_EQ(nx.actorGroupPairFlags(0, 2), 6u);
    EXPECT_EQ(nx.actorGroupPairFlags(4, 5), 0u);
    phys::FilterOp ops[3];
    nx.filterOps(ops);
    EXPECT_EQ(ops[0], phys::FilterOp::Or);
    EXPECT_EQ(ops[2], phys::FilterOp::And);
    EXPECT_FALSE(nx.filterBool());
}

TEST_F(PhysicsScene_, RayThatHitsNothingGivesTheMaximumAndKeepsTheNormal)
{
    // Not a unit vector, so a write to it on a miss would show. A caller has to compare the
    // distance with the maximum before using the normal.
    Vector3 normal{7, 8, 9};
    EXPECT_FLOAT_EQ(scene->raycastClosest({0, 5, 0}, {0, -1, 0}, normal, 50.0f, 0xffffffffu), 50.0f);
    EXPECT_EQ(normal, (Vector3{7, 8, 9}));
}

TEST_F(PhysicsScene_, StateRoundTripNeverRestoresPushedOrSimulating)
{
    ASSERT_TRUE(scene->push());
    FrameTimeStep step;
    step.game.step = 0.0125;
    scene->simulate(step); // simulating while saved
    // Asking for a surface adds it to the scene. Gravel is asked for first, yet the loaded list
    // has default first: the surfaces are kept in order of name, while the material index stays
    // with its surface.
    scene->surfaceIndex("gravel");
    scene->surfaceIndex("default");
    MemoryStream saved;
    ASSERT_GT(scene->writeState(saved), 0);
    scene->fetchResults();

    PhysicsScene loaded("loaded", system.get());
    // Writing left the stream at its end, so it has to be rewound before reading.
    saved.setPosition(0);
    ASSERT_EQ(loaded.readState(saved), saved.size());
    EXPECT_EQ(loaded.flags(), 0u);
    EXPECT_EQ(loaded.gameSceneHandle(), uint32_t(gameScene->id()));
    ASSERT_EQ(loaded.surfaces().size(), 2u);
    EXPECT_EQ(loaded.surfaces()[0].name, "default");
    EXPECT_EQ(loaded.surfaces()[1].name, "gravel");
    EXPECT_EQ(loaded.surfaces()[1].materialIndex, scene->surfaceIndex("gravel"));
    EXPECT_NE(loaded.surfaces()[1].record, nullptr);
    loaded.releaseSurfaces(); // no SDK scene: nothing to release in the SDK
}

TEST_F(PhysicsScene_, StateRecordHasItsFieldsAtTheirOffsets)
{
    scene->surfaceIndex("mud");
    MemoryStream saved;
    // The fixed part takes 40 bytes and the one surface 7, so 47 in all: a 2-byte name length,
    // three letters without a terminator and a 2-byte material index. A change to these sizes
    // would make existing saves unreadable.
    ASSERT_EQ(scene->writeState(saved), 4 + 8 + 12 + 4 + 4 + 4 + 4 + (2 + 3 + 2));
    const uint8_t* b = saved.data();
    EXPECT_EQ(b[0], 0); // flags
    EXPECT_EQ(b[24], uint8_t(gameScene->id())); // game scene handle
    EXPECT_EQ(b[36], 1); // surface count
    EXPECT_EQ(b[40], 3); // name length
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 42), 3), "mud");
    EXPECT_EQ(b[45], scene->surfaceIndex("mud")); // material index
}

// A broken save can list another kind of object among a scene's physics models: it is no
// model, and deleting the models drops it and leaves the object alone.
TEST_F(PhysicsScene_, AModelEntryNamingAnotherKindIsNoModel)
{
    MemoryStream saved;
    scene->writeState(saved);
    std::vector<uint8_t> bytes(saved.data(), saved.data() + saved.size());
    const uint32_t id = uint32_t(gameScene->id());
    // The count of models is at offset 28 and the entries follow it at 32, so the inserted handle
    // pushes the later fields back by 4 bytes. The handle is stored low byte first.
    bytes[28] = 1; // one model, naming the game scene
    const uint8_t entry[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    bytes.insert(bytes.begin() + 32, entry, entry + 4);
    MemoryStream state(bytes.data(), int32_t(bytes.size()));
    PhysicsScene loaded("loaded", system.get());
    ASSERT_EQ(loaded.readState(state), int32_t(bytes.size()));
    // Loading keeps the foreign entry in the list; it turns into null only when asked for as a
    // model.
    ASSERT_EQ(loaded.models().size(), 1u);
    EXPECT_EQ(loaded.modelAt(0), nullptr);
    loaded.deleteAllModels();
    EXPECT_TRUE(loaded.models().empty());
    EXPECT_EQ(resolveObjectHandle(id), gameScene.get());
    loaded.releaseSurfaces();
}

TEST_F(PhysicsScene_, TruncatedStateFails)
{
    MemoryStream saved;
    scene->writeState(saved);
    // The cuts fall inside the flags, inside the 12-byte block and just before the surface count,
    // so a read has to fail at the start, in the middle and near the end.
    for (int32_t cut : {3, 20, 35}) {
        MemoryStream part(saved.data(), cut);
        PhysicsScene loaded("loaded", system.get());
        EXPECT_LT(loaded.readState(part), 0) << cut;
    }
}

} // namespace
} // namespace qm::test
