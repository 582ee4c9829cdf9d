// The physics snapshot of save games and the saved records of physics models and triggers.
#include "ByteBuilder.h"
#include "PhysicsTestFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "physics/MyUserNotify.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsTrigger.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"
#include "platform/physics/Shape.h"

#include <limits>

namespace qm::test {
namespace {

// Adds a game object that can own models and a game trigger to the shared physics world. The tests
// save that world to bytes, change it, load the bytes back and compare, so what a load replaces
// and what it leaves alone both show.
class PhysicsSnapshot : public PhysicsTestFixture {
protected:
    void SetUp() override
    {
        PhysicsTestFixture::SetUp();
        hero = std::make_unique<OwnerObject>("hero");
    }
    void TearDown() override
    {
        // The ids are walked in a copy, so that deleting a trigger cannot disturb the loop. The
        // triggers go before `gate`, because a physics trigger is created on that object and must
        // not outlive it.
        for (uint32_t id : std::vector<uint32_t>(scene->triggers()))
            scene->deletePhysicsTrigger(static_cast<PhysicsTrigger*>(objects.find(int32_t(id))));
        gate.reset();
        hero.reset();
        PhysicsTestFixture::TearDown();
    }
    // The yard's ground, a falling crate and a walking capsule.
    void buildWorld()
    {
        KzPhysicsModelData ground, crate, body;
        ground.rigits.push_back(floorRigit("ground", 20, {"grass"}));
        crate.rigits.push_back(boxRigit("crate", {0.5f, 0.5f, 0.5f}));
        // The box starts at height 6 and comes to rest at 0.5, its own size value, so the size
        // counts from the centre to a face. At x 4 it is well within the ground, which reaches 20
        // units each way.
        crate.rigits[0]->rigitToParent.translation = {4, 6, 0};
        body.rigits.push_back(capsuleRigit("body", 1.2f, 0.3f));
        std::vector<PackageWriter::File> files;
        for (auto& f : modelFiles("yard", ground))
            files.push_back(f);
        for (auto& f : modelFiles("crate", crate))
            files.push_back(f);
        for (auto& f : modelFiles("body", body))
            files.push_back(f);
        // A fatal assert in a helper returns from the helper alone; the calling test runs on.
        ASSERT_TRUE(build(files));
        // Just the ground becomes a model here. The crate and the body stay files in the package
        // until a test creates a model from them by name.
        ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    }
    std::vector<uint8_t> save()
    {
        MemoryStream stream;
        // A fatal assert needs a function returning void, so this helper can use the expecting
        // form alone.
        EXPECT_GT(system->saveState(stream), 0);
        return bytesOf(stream);
    }
    int32_t load(const std::vector<uint8_t>& bytes)
    {
        MemoryStream stream;
        stream.write(bytes.data(), int32_t(bytes.size()));
        // Writing leaves the position behind the last byte; the load has to begin at the length
        // word.
        stream.setPosition(0);
        // A good image gives back its full size, the four length bytes included; a refused one
        // gives a negative number.
        return system->loadState(stream);
    }

    std::unique_ptr<OwnerObject> hero;
    std::unique_ptr<TriggerObject> gate;
};

TEST_F(PhysicsSnapshot, WithoutSdkTheImageIsEmptyAndLoadsAsNoState)
{
    // The fixture has already made an SDK, so it has to be released to reach the state without
    // one.
    system->releaseSdk();
    MemoryStream stream;
    // Four bytes are the length word alone: it says 0 and no image follows.
    EXPECT_EQ(system->saveState(stream), 4);
    EXPECT_EQ(bytesOf(stream), (std::vector<uint8_t>{0, 0, 0, 0}));
    stream.setPosition(0);
    EXPECT_EQ(system->loadState(stream), 4);
    // Loading the empty image must not bring an SDK into being.
    EXPECT_FALSE(system->hasSdk());
    EXPECT_FALSE(loggedContaining("Invalid physics stream size"));
}

TEST_F(PhysicsSnapshot, ImageLengthLeadsTheImage)
{
    buildWorld();
    const std::vector<uint8_t> bytes = save();
    ASSERT_GT(bytes.size(), 4u);
    // The length is stored low byte first, so 4, 0, 0, 0 reads as 4. Each byte is widened before
    // its shift, because a plain byte would become a signed int and shifting it by 24 could reach
    // the sign bit.
    const uint32_t length = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                            uint32_t(bytes[3]) << 24;
    // The length counts what follows it and leaves out its own four bytes.
    EXPECT_EQ(length, bytes.size() - 4);
}

TEST_F(PhysicsSnapshot, DynamicBoxComesBackAtItsPoseAndVelocity)
{
    buildWorld();
    PhysicsModel* crate = scene->createPhysicsModel("crate");
    ASSERT_NE(crate, nullptr);
    // 20 steps of 0.0125 make a quarter of a second, which leaves the crate in mid-air with a
    // downward speed worth restoring.
    run(20);
    const phys::Pose pose = crate->elements()[0].actor->globalPose();
    const phys::Vec3 velocity = crate->elements()[0].actor->linearVelocity();
    ASSERT_LT(velocity.y, -1.0f);
    const std::vector<uint8_t> bytes = save();
    // The crate falls further after the save, so a load that changed nothing would fail the
    // comparisons below.
    run(20);

    ASSERT_EQ(load(bytes), int32_t(bytes.size()));
    // The actor is asked for again, since the load puts new actors in place of the old ones and an
    // earlier pointer would be stale.
    phys::Actor* actor = crate->elements()[0].actor;
    ASSERT_NE(actor, nullptr);
    // The word on an actor holds its model's id, with the element number in the top byte. For
    // element 0 it equals the plain id.
    EXPECT_EQ(actor->userData(), uint32_t(crate->id()));
    // Compared without tolerance: the floats have to survive the trip unchanged.
    EXPECT_EQ(actor->globalPose().pos.y, pose.pos.y);
    EXPECT_EQ(actor->linearVelocity().y, velocity.y);
    ASSERT_NE(scene->nxScene(), nullptr);
    // The scene's surfaces find their records in the new database.
    ASSERT_FALSE(scene->surfaces().empty());
    EXPECT_NE(scene->surfaces()[0].record, nullptr);
    // 200 steps of 1/60 are about 3.3 seconds, time enough to fall from near 6 and settle. It
    // shows that the restored crate still moves and still collides with the restored ground.
    run(200, 1.0 / 60.0);
    EXPECT_NEAR(actor->globalPose().pos.y, 0.5f, 0.05f);
}

TEST_F(PhysicsSnapshot, ControllerComesBackAsANewControllerWhereItStood)
{
    buildWorld();
    PhysicsModel* body = scene->createPhysicsModelFor("body", *hero, {1, 1, 1});
    ASSERT_NE(body, nullptr);
    Pose at;
    at.translation = {3, 1, 2};
    ASSERT_TRUE(body->setWorldPose(at, FrameTimeStep{}));
    const std::vector<uint8_t> bytes = save();
    // Moved away after the save, so the position found later can come from the image alone.
    at.translation = {-5, 2, -5};
    body->setWorldPose(at, FrameTimeStep{});

    ASSERT_EQ(load(bytes), int32_t(bytes.size()));
    const PhysicsElement& element = body->elements()[0];
    ASSERT_NE(element.controller, nullptr);
    double p[3];
    element.controller->position(p);
    EXPECT_NEAR(p[0], 3.0, 1e-4);
    // The controller reports the middle of its capsule, not the feet. The feet stand at 1, half of
    // the height 1.2 adds 0.6 and the radius adds 0.3, which makes 1.9; the expected value lies
    // 0.05 above that.
    EXPECT_NEAR(p[1], 1.95, 1e-4);
    // No model record is read in this test, yet the smoother must stand at the restored place and
    // not at x -5, where the body was moved after the save.
    EXPECT_NEAR(body->smoother().value.x, 3.0f, 1e-4f);
    EXPECT_TRUE(body->has(PhysicsModel::INITIALISED));
    // The restored actor went inside its own announcement; the new controller's stands alone.
    size_t withWord = 0;
    for (phys::Actor* actor : scene->nxScene()->actors())
        withWord += actor->userData() == uint32_t(body->id());
    EXPECT_EQ(withWord, 1u);
    // The new controller has to be usable at once, not merely present.
    EXPECT_TRUE(body->updateController(FrameTimeStep{}));
}

// A walking controller saved with its model: the model's read smoother and the actor's
// velocity and place among the scene's actors come back as saved, so the owner stands where
// it was drawn and the scene saves the same again.
TEST_F(PhysicsSnapshot, ControllerReadWithItsModelKeepsItsSmootherVelocityAndPlace)
{
    buildWorld();
    PhysicsModel* body = scene->createPhysicsModelFor("body", *hero, {1, 1, 1});
    ASSERT_NE(body, nullptr);
    ASSERT_NE(scene->createPhysicsModel("crate"), nullptr); // an actor after the controller's
    Pose at;
    at.translation = {3, 0, 2};
    ASSERT_TRUE(body->setWorldPose(at, FrameTimeStep{}));
    FrameTimeStep step;
    // Matches the default step of `run`, so the controller and the simulation advance by the same
    // time.
    step.game.step = 0.0125;
    for (int i = 1; i <= 6; ++i) {
        // The clock runs from 1.0125 to 1.075, a new time for each step, so the smoother sees time
        // pass between its calls.
        step.game.time = 1.0 + i * 0.0125;
        Pose owner;
        ASSERT_TRUE(body->poseOwnerFromController(owner, step));
        // 0.05 units in 0.0125 seconds ask for a speed of 4 units per second, well above the 1
        // demanded after the loop.
        ASSERT_TRUE(body->move({0.05f, 0, 0}));
        ASSERT_TRUE(body->updateController(step));
        run(1);
    }
    const phys::Vec3 velocity = body->controllerActor(0)->linearVelocity();
    ASSERT_GT(velocity.x, 1.0f);
    const Vector3 value = body->smoother().value;
    const Vector3 target = body->smoother().stages[0].value;
    const double times[2] = {body->smoother().stages[0].time, body->smoother().stages[1].time};
    // The drawn position must still trail its target here. If the two were equal, a load that
    // simply snapped the smoother to the controller would pass unnoticed.
    ASSERT_GT(target.x - value.x, 0.01f);
    MemoryStream state;
    ASSERT_GT(body->writeState(state), 0);
    const std::vector<uint8_t> bytes = save();
    // Spoils the position after both saves, so the values compared below have to come from what
    // was read.
    at.translation = {-5, 0, -5};
    body->setWorldPose(at, FrameTimeStep{});

    state.setPosition(0);
    // The model record is read before the physics image. The load then has to make the controller
    // anew without overwriting the smoother that was just read.
    ASSERT_GT(body->readState(state), 0);
    ASSERT_EQ(load(bytes), int32_t(bytes.size()));
    EXPECT_EQ(body->smoother().value, value);
    EXPECT_EQ(body->smoother().stages[0].value, target);
    EXPECT_EQ(body->smoother().stages[0].time, times[0]);
    EXPECT_EQ(body->smoother().stages[1].time, times[1]);
    ASSERT_NE(body->controllerActor(0), nullptr);
    EXPECT_EQ(body->controllerActor(0)->linearVelocity().x, velocity.x);
    // Saved again at once, it saves the same.
    MemoryStream again;
    ASSERT_GT(body->writeState(again), 0);
    EXPECT_EQ(bytesOf(again), bytesOf(state));
    // Equal bytes need the same order of actors too. The crate's actor was made after the
    // controller's, so a new controller actor put at the end of the list would change the image.
    EXPECT_EQ(save(), bytes);
}

TEST_F(PhysicsSnapshot, RestoredTriggerGetsItsFlagsBack)
{
    buildWorld();
    Pose pose;
    gate = std::make_unique<TriggerObject>("gate", pose, Vector3{1, 1, 1});
    PhysicsTrigger* trigger = scene->createPhysicsTrigger("gate", *gate);
    ASSERT_TRUE(trigger->create());
    // Damages the flags on the live shape, so that the image carries the bad value and the repair
    // has to happen during the load.
    trigger->actor()->shape(0).setFlag(phys::ShapeTriggerOnLeave, false);
    ASSERT_GT(load(save()), 0);
    ASSERT_NE(trigger->actor(), nullptr);
    EXPECT_TRUE(logged("Physics trigger [gate] shapes flags is invalid. Restore valid flags"));
    // The mask picks the two lowest flag bits, and both must be set again.
    EXPECT_EQ(trigger->actor()->shape(0).flags() & 3u, 3u);
}

// A broken image is refused before anything is released: the running bodies stay.
TEST_F(PhysicsSnapshot, BrokenImagesAreRefusedAndTheRunningWorldStays)
{
    buildWorld();
    PhysicsModel* crate = scene->createPhysicsModel("crate");
    ASSERT_NE(crate, nullptr);
    phys::Actor* running = crate->elements()[0].actor;
    std::vector<uint8_t> bytes = save();
    // The length word survives the cut, so it promises about twice the bytes that are there.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2));
    EXPECT_LT(load(cut), 0); // the length runs past the bytes
    // Here the length is honest, four bytes for 1, 2, 3, 4, so the refusal has to come from
    // reading the contents and not from the size check.
    std::vector<uint8_t> garbage{4, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(load(garbage), -1);
    EXPECT_TRUE(logged("Failed load physics collection from RAM file"));
    // The same pointer as before both loads: the actor was neither released nor made anew.
    EXPECT_EQ(crate->elements()[0].actor, running);
    ASSERT_NE(scene->nxScene(), nullptr);
    EXPECT_EQ(scene->nxScene()->actors().size(), 2u);
}

// A body thrown to infinity stays out of the save alone; the save loads with the rest.
TEST_F(PhysicsSnapshot, ANonFiniteBodyIsLeftOutOfTheSaveAlone)
{
    buildWorld();
    PhysicsModel* crate = scene->createPhysicsModel("crate");
    ASSERT_NE(crate, nullptr);
    // The pose stays finite, as no step is run before the save. One infinite velocity component is
    // enough to keep the body out.
    crate->elements()[0].actor->setLinearVelocity({std::numeric_limits<float>::infinity(), 0, 0});
    const std::vector<uint8_t> bytes = save();
    // A model without an owner names its actors after its scene.
    EXPECT_TRUE(logged("Physics actor [yard] not saved: its pose or velocity is not finite"));
    ASSERT_EQ(load(bytes), int32_t(bytes.size()));
    ASSERT_NE(scene->nxScene(), nullptr);
    EXPECT_EQ(scene->nxScene()->actors().size(), 1u); // the ground
    // The element must hold null and not a pointer to the actor from before the load.
    EXPECT_EQ(crate->elements()[0].actor, nullptr);
}

// A model whose body stayed out of the restore says so once, however often its owner asks
// for its pose, and stays as the restore left it.
TEST_F(PhysicsSnapshot, AModelWhoseBodyWasNotRestoredSaysSoOnce)
{
    // Builds its own package, because the crate of `buildWorld` has no flags and this one needs
    // the model link that gives the model a master element.
    KzPhysicsModelData ground, crate;
    ground.rigits.push_back(floorRigit("ground", 20, {"grass"}));
    crate.rigits.push_back(boxRigit("crate", {0.5f, 0.5f, 0.5f}, KzPhysicsRigit::MODEL_LINK));
    std::vector<PackageWriter::File> files = modelFiles("yard", ground);
    for (auto& f : modelFiles("crate", crate))
        files.push_back(f);
    ASSERT_TRUE(build(files));
    ASSERT_NE(scene->createPhysicsModel("yard"), nullptr);
    hero->pose.translation = {0, 3, 0};
    PhysicsModel* model = scene->createPhysicsModelFor("crate", *hero, {1, 1, 1});
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->has(PhysicsModel::HAS_MASTER));
    model->elements()[0].actor->setLinearVelocity({std::numeric_limits<float>::infinity(), 0, 0});
    const std::vector<uint8_t> bytes = save();
    ASSERT_EQ(load(bytes), int32_t(bytes.size()));
    // Taken after the load and before the first question, so that the asking itself is shown to
    // change nothing.
    const uint32_t flags = model->elements()[0].flags;
    const std::string message = " Can't get actor world pose: Actor not created";
    for (int step = 0; step < 50; ++step) {
        Pose pose;
        EXPECT_FALSE(model->getMasterPose(pose));
        run(1);
    }
    size_t said = 0;
    // Counted by hand, since `logged` tells whether a message is there but not how often.
    for (const LogRecord& record : log.records())
        said += record.text == message ? 1 : 0;
    EXPECT_EQ(said, 1u);
    EXPECT_EQ(model->elements()[0].actor, nullptr);
    EXPECT_EQ(model->elements()[0].flags, flags);
}

TEST_F(PhysicsSnapshot, RestoredObjectsMustNameObjectsOfTheirKind)
{
    buildWorld();
    PhysicsModel* crate = scene->createPhysicsModel("crate");
    phys::Sdk& sdk = *system->getSdk();
    // The restore callbacks are called directly with made-up objects, which gives each one a wrong
    // word without having to forge an image.
    MyUserNotify notify(clocks);
    phys::SceneDesc desc;
    desc.userData = uint32_t(crate->id()); // a physics model, not a scene
    phys::Scene* stray = sdk.createScene(desc);
    notify.sceneCreated(*stray);
    EXPECT_TRUE(logged("Fail to restore Physics scene"));
    phys::ActorDesc actorDesc;
    actorDesc.shapes.emplace_back();
    // The words fail in turn: no id at all, an id that no object has (0x00ffff00 is 16776960), the
    // id of a scene where a model is needed, and a real model with element 5, although the crate
    // has just element 0.
    struct Case {
        uint32_t word;
        const char* message;
    } cases[] = {
        {0, "Can't restore physics object actor: ptr is NULL"},
        {0x00ffff00u, "Expected game object for physics restore [16776960]"},
        {uint32_t(scene->id()), "Expected physics model when physics restored"},
        {uint32_t(crate->id()) | 0x05000000u,
         " Can't relink element 5 for actor [yard] with link %08X. Element out of bounds"},
    };
    for (const Case& c : cases) {
        actorDesc.userData = c.word;
        phys::Actor* actor = stray->createActor(actorDesc);
        notify.actorCreated(*actor);
        char expected[200];
        // Just the last message has a conversion to fill. For the others the extra argument is
        // evaluated and ignored, so one call serves all the cases.
        std::snprintf(expected, sizeof expected, c.message, c.word);
        EXPECT_TRUE(logged(expected)) << expected;
    }
    // This scene belongs to no PhysicsScene, so the test hands it back itself.
    sdk.releaseScene(*stray);
}

TEST_F(PhysicsSnapshot, ModelRecordFollowsItsTableOfOffsets)
{
    buildWorld();
    // Reading a record needs a model that already knows its data, so the crate is looked up by
    // name in the package first.
    PhysicsModel* model = PhysicsModel::createForRestore(system->models().findOrCreate("crate"), system.get());
    ASSERT_NE(model, nullptr);
    ByteBuilder golden;
    // A double takes two words, the low one first.
    golden.u32(0).u32(0x3ff80000u);            // smoother time 1.5
    golden.f32(1).f32(2).f32(3);               // its value
    golden.u32(1).f32(0.05f).f32(4).f32(5).f32(6).u32(0).u32(0); // one stage, time 0
    golden.f32(1).f32(1).f32(2);               // scale
    // The scene is found although the handle carries a 1 in its top byte above the id.
    golden.u32(0x01000000u | uint32_t(scene->id())).u32(7); // scene handle, owner id
    golden.u32(PhysicsModel::INITIALISED | PhysicsModel::HAS_MASTER).u32(0); // flags, master index
    golden.u32(1).u32(PhysicsElement::CREATED | PhysicsElement::MASTER).f32(0.5f).f32(0).f32(0).u32(0);
    golden.u32(2).u32(0).u32(0); // two joint places
    MemoryStream in;
    in.write(golden.bytes.data(), int32_t(golden.size()));
    in.setPosition(0);
    ASSERT_EQ(model->readState(in), int32_t(golden.size()));
    EXPECT_EQ(model->physicsScene(), scene.get());
    EXPECT_EQ(model->masterIndex(), 0);
    // The record says that the element was created but holds no actor; actors come from the
    // physics image instead.
    EXPECT_EQ(model->elements()[0].actor, nullptr);
    EXPECT_EQ(model->joints().size(), 2u);
    MemoryStream out;
    ASSERT_EQ(model->writeState(out), int32_t(golden.size()));
    EXPECT_EQ(bytesOf(out), golden.bytes);

    // Every cut refuses, and so does a master index outside the elements.
    for (size_t cut = 0; cut < golden.size(); cut += 4) {
        MemoryStream part;
        part.write(golden.bytes.data(), int32_t(cut));
        part.setPosition(0);
        EXPECT_LT(model->readState(part), 0) << cut;
    }
    std::vector<uint8_t> badMaster = golden.bytes;
    // Before the master index stand 18 words: 5 for the smoother's time and value, 7 for its
    // stages, 3 for the scale, 2 for the handles and 1 for the flags. That gives byte 72, and
    // being the low byte it makes the index 1.
    badMaster[72] = 1; // master index 1 of one element
    MemoryStream bad;
    bad.write(badMaster.data(), int32_t(badMaster.size()));
    bad.setPosition(0);
    EXPECT_LT(model->readState(bad), 0);
    // The test holds this model itself, so it releases and deletes it here.
    model->releaseModel();
    delete model;
}

TEST_F(PhysicsSnapshot, TriggerRecordIsItsTwoHandles)
{
    PhysicsTrigger trigger("gate");
    ByteBuilder golden;
    golden.u32(0x02000009u).u32(uint32_t(scene->id()));
    MemoryStream in;
    in.write(golden.bytes.data(), int32_t(golden.size()));
    in.setPosition(0);
    ASSERT_EQ(trigger.readState(in), 8);
    EXPECT_EQ(trigger.triggerHandle(), 0x02000009u);
    EXPECT_EQ(trigger.physicsScene(), scene.get());
    // The name shown is not the "gate" given to the constructor.
    EXPECT_EQ(trigger.displayName(), std::string("Broken physic trigger"));
    MemoryStream out;
    ASSERT_EQ(trigger.writeState(out), 8);
    EXPECT_EQ(bytesOf(out), golden.bytes);
    MemoryStream cut;
    // Six bytes hold the first handle and half of the second, so the refusal comes in the middle
    // of a field.
    cut.write(golden.bytes.data(), 6);
    cut.setPosition(0);
    EXPECT_LT(trigger.readState(cut), 0);
}

} // namespace
} // namespace qm::test
