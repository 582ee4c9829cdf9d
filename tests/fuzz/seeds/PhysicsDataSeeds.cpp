// Seeds of the physics data readers: model data, surface records and sources, scene state.
#include "PhysicsRestoreWorld.h"
#include "Seeds.h"

#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "physics/KzPhysicsDataJointTypes.h"
#include "physics/KzPhysicsModelData.h"
#include "physics/KzPhysicsRigitTypes.h"
#include "physics/PhysicsScene.h"
#include "physics/SurfaceRecord.h"

namespace qm::fuzz {

namespace {

// Serializes physics data at three stages: descriptions of a model and its surfaces, a scene
// nothing was added to, and a world that has been simulated. The first functions each work on a
// local object of their own. restoreWorld steps its world, takes the snapshot of the whole, then
// looks up single objects by the ids the scene lists and saves each record.
void modelData(Seeds& seeds)
{
    KzPhysicsModelData data;
    auto capsule = std::make_unique<KzPhysicsRigit_CAPSULE>();
    capsule->id = "body";
    capsule->flags = KzPhysicsRigit::CONTROLLER;
    capsule->materials = {"wood"};
    capsule->capsuleHeight = 1.2f;
    capsule->capsuleRadius = 0.3f;
    data.rigits.push_back(std::move(capsule));
    auto mesh = std::make_unique<KzPhysicsRigit_MESH>();
    mesh->id = "floor";
    mesh->materials = {"grass", "sand"};
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // The indices 0, 1 and 2 refer to the three vertices above and have to stay below their
    // number.
    mesh->triangles = {{{0, 1, 2}, 1, 0}};
    data.rigits.push_back(std::move(mesh));
    auto joint = std::make_unique<KzPhysicsDataJoint_SPHERICAL>();
    joint->id = "neck";
    joint->actors[1].element = 1;
    data.joints.push_back(std::move(joint));
    MemoryStream file;
    // Header and data share one stream, so the seed is the two laid end to end in this order.
    data.writeHeader(file);
    data.writeData(file);
    seeds.put("physics_model_data", "two-rigits", bytesOf(file));
}

void surfaces(Seeds& seeds)
{
    SurfaceRecord record;
    record.name = "ice";
    record.flags = SurfaceRecord::SPRING;
    MemoryStream file;
    // The first byte tells the two surface seeds apart: 0 before the binary record, 1 before the
    // text below. The length is passed explicitly because a zero byte would otherwise read as an
    // empty string.
    file.write("\0", 1);
    record.writeResource(file);
    seeds.put("physics_surfaces", "mat", bytesOf(file));
    // string_view measures the literal up to its first zero byte, which works here because the
    // leading byte is 1. The hex escape ends at the bracket; a digit or a letter from a to f in
    // that place would be drawn into it.
    seeds.put("physics_surfaces", "txt",
              std::string_view("\x01[surface]\nname = ice\ndynamicFriction = 0.1\nstaticFriction = 0.2\n"
                               "Restitution = 0\nrestitution = max\nfriction = min\nSpring = true\n"
                               "spring_spring = 1\nspring_damper = 2\nspring_value = 3\nAnysotropic = true\n"
                               "dynamicFrictionV = 0.5\nstaticFrictionV = 0.5\ndirOfAnysotropyX = 0\n"
                               "dirOfAnysotropyY = 1\ndirOfAnysotropyZ = 0\n"));
}

void sceneState(Seeds& seeds)
{
    PhysicsScene scene("seed", nullptr);
    MemoryStream file;
    scene.writeState(file);
    seeds.put("physics_scene_state", "empty", bytesOf(file));
}

// A crate, a capsule and a trigger as the restore world makes them: their records and the
// snapshot of the world after a few steps.
void restoreWorld(Seeds& seeds)
{
    // Declared before world, so it is there while the world is built and outlives its destruction.
    QuietLog quiet;
    PhysicsRestoreWorld world;
    FrameTimeStep step;
    step.game.step = 0.0125;
    // Four steps of 0.0125 advance the world by 0.05. Each simulate is paired with its
    // fetchResults before the next one starts.
    for (int i = 0; i < 4; ++i) {
        world.scene->simulate(step);
        world.scene->fetchResults();
    }
    MemoryStream snapshot(true);
    // The counts are checked because the code below indexes two models and one trigger. With
    // fewer, those accesses would run past the lists, hence the return.
    if (world.system->saveState(snapshot) <= 4 || world.scene->models().size() != 2 ||
        world.scene->triggers().size() != 1) {
        seeds.fail("physics restore world");
        return;
    }
    seeds.put("physics_restore", "world", bytesOf(snapshot));
    // The names are matched to models() by position and serve only as seed names; the objects are
    // found by id.
    const char* names[] = {"crate", "body"};
    for (size_t i = 0; i < 2; ++i) {
        MemoryStream record(true);
        world.objects.find(int32_t(world.scene->models()[i]))->writeState(record);
        seeds.put("physics_model_state", names[i], bytesOf(record));
    }
    MemoryStream trigger(true);
    world.objects.find(int32_t(world.scene->triggers()[0]))->writeState(trigger);
    seeds.put("physics_trigger_state", "gate", bytesOf(trigger));
}

} // namespace

void writePhysicsDataSeeds(Seeds& seeds)
{
    modelData(seeds);
    surfaces(seeds);
    sceneState(seeds);
    restoreWorld(seeds);
}

} // namespace qm::fuzz
