// Static triggers of a scene's trigger waypoints: made with the scene, refused for a taken
// name, enabled through their physics trigger, counting reports, saved field by field.
#include "SceneFixture.h"
#include "SceneTestBytes.h"
#include "game/SceneTriggers.h"
#include "game/TriggerStatic.h"
#include "game/TriggersCore.h"
#include "game/WaypointDataManager.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRelease.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsTrigger.h"
#include "scene/parts/SceneTriggersPart.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "scene/waypoint/WaypointInstanceHost.h"
#include "core/stream/MemoryStream.h"
#include "script/ScriptApiObjects.h"
#include "script/ScriptHost.h"
#include "script/ScriptReleaseQueue.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;

// The engine's side of waypoint instances: the scene under test and its trigger core.
class TestWaypointHost final : public WaypointInstanceHost {
public:
    Scene* currentScene() override { return scene; }
    uint32_t addStaticTrigger(Scene& s, const KzPose_Trigger& waypoint) override
    {
        return s.triggers()->addStatic(waypoint);
    }
    bool removeTrigger(Scene& s, GameObject& trigger) override { return s.triggers()->remove(trigger); }
    std::string modelResourceName(const GameObject& model) const override { return model.name(); }

    Scene* scene = nullptr;
};

Bytes triggerRecord(std::string_view name, float x)
{
    Bytes b;
    b.u32(KzPose::kMagic).u32(KzPose::TYPE_TRIGGER).name8(name).identityPose(x, 0, 0).f32(1).f32(2).f32(3).u32(0);
    return b;
}

class TriggersTest : public test::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        parts.waypointData = &waypoints;
        KzPose_Instance::setInstanceHost(&host);
    }
    void TearDown() override
    {
        destroy(scene);
        ObjectRelease::setReleaser(nullptr);
        KzPose_Instance::setInstanceHost(nullptr);
        waypoints.releaseAll();
        SceneFixture::TearDown();
    }
    // The scene "town" with the trigger waypoints of the file, made current while it builds.
    void load(const Bytes& wp)
    {
        ASSERT_TRUE(buildPackage({file(".wp", "town", wp.data)}));
        scene = Scene::create(scenes.findOrCreate("town"), sceneContext);
        ASSERT_NE(scene, nullptr);
        host.scene = scene;
        ASSERT_TRUE(scene->initialize(Pose{}));
    }
    TriggerStatic* trigger(const char* name)
    {
        return dynamic_cast<TriggerStatic*>(scene->findTrigger(name));
    }

    WaypointDataManager waypoints{context};
    TestWaypointHost host;
    Scene* scene = nullptr;
};

TEST_F(TriggersTest, TriggerWaypointsMakeDisabledTriggersAndATakenNameIsRefused)
{
    load(Bytes().i32(3).append(triggerRecord("gate", 4)).append(triggerRecord("gate", 5)).append(triggerRecord("well", 6)));
    EXPECT_TRUE(logged("Can't add new trigger with name [gate]: this name already used"));
    TriggerStatic* gate = trigger("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_STREQ(gate->name(), "town.gate");
    EXPECT_EQ(gate->triggerName(), "gate");
    EXPECT_EQ(gate->pose().translation.x, 4.0f);
    EXPECT_EQ(gate->size(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(gate->enabled());
    EXPECT_EQ(gate->parentSceneId(), scene->id());
    EXPECT_EQ(gate->creationParameter(), 0u);
    EXPECT_NE(gate->physicsTriggerId(), 0u);
    EXPECT_NE(trigger("well"), nullptr);
    EXPECT_EQ(scene->findTrigger("town.gate"), nullptr); // found by its own name only
}

TEST_F(TriggersTest, EnablingBuildsThePhysicsTriggerOnceAndDisablingTakesItDown)
{
    load(Bytes().i32(1).append(triggerRecord("gate", 4)));
    TriggerStatic* gate = trigger("gate");
    ASSERT_NE(gate, nullptr);
    auto* physics = static_cast<PhysicsTrigger*>(resolveObjectHandle(gate->physicsTriggerId()));
    ASSERT_NE(physics, nullptr);
    EXPECT_TRUE(gate->setEnabled(false)); // already off: nothing to do
    ASSERT_TRUE(gate->setEnabled(true));
    ASSERT_NE(physics->actor(), nullptr);
    EXPECT_TRUE(physics->isPushed());
    phys::Actor* actor = physics->actor();
    EXPECT_TRUE(gate->setEnabled(true)); // already on: the actor stays
    EXPECT_EQ(physics->actor(), actor);
    ASSERT_TRUE(gate->setEnabled(false));
    EXPECT_EQ(physics->actor(), nullptr);
    EXPECT_FALSE(physics->isPushed());
}

// Reports count entries and exits; an object entering and leaving in one report leaves the
// count as it was, and disabling empties it. Without handler names nothing is queued (no host
// here), the count changes.
TEST_F(TriggersTest, ReportsCountObjectsInside)
{
    load(Bytes().i32(1).append(triggerRecord("gate", 4)));
    TriggerStatic* gate = trigger("gate");
    ASSERT_NE(gate, nullptr);
    test::Member hero(GO_MODEL, "hero", nullptr);
    gate->onObjectEnter(hero, *gate);
    gate->onObjectEnter(hero, *gate);
    EXPECT_EQ(gate->inside(), 2);
    gate->onObjectEnter(hero, *gate);
    gate->onObjectLeave(hero, *gate);
    EXPECT_EQ(gate->inside(), 2);
    ASSERT_TRUE(gate->setEnabled(true));
    ASSERT_TRUE(gate->setEnabled(false));
    EXPECT_EQ(gate->inside(), 0); // nothing is inside a trigger that is not there
}

// Turned off and on again inside a script call (an onEnter handler does it), a trigger keeps
// its actor and its count, so what is inside stays counted once and enters once. Turned off,
// it counts nothing at once, and its actor goes at the drain, however often it was switched
// before; what the actor reports meanwhile is counted aside, and what came in meanwhile and is
// still inside when it is turned on again gets its enter then.
TEST_F(TriggersTest, OffAndOnInsideACallKeepsTheActorAndWhatIsInside)
{
    ScriptHost host; // not started: the handler calls wait in its queue
    SceneTriggers handlers(&host, nullptr);
    handlers.onEnter = "entered";
    SceneTriggers::setInstance(&handlers);
    auto enters = [&] { return host.queue().pending(); };
    load(Bytes().i32(1).append(triggerRecord("gate", 4)));
    TriggerStatic* gate = trigger("gate");
    ASSERT_NE(gate, nullptr);
    auto* physics = static_cast<PhysicsTrigger*>(resolveObjectHandle(gate->physicsTriggerId()));
    ASSERT_TRUE(gate->setEnabled(true));
    phys::Actor* actor = physics->actor();
    ASSERT_NE(actor, nullptr);
    test::Member crate(GO_MODEL, "crate", nullptr), barrel(GO_MODEL, "barrel", nullptr), keg(GO_MODEL, "keg", nullptr);
    gate->onObjectEnter(crate, *gate);
    gate->onObjectEnter(crate, *gate);
    EXPECT_EQ(enters(), 2u);
    {
        const ScriptCallScope call;
        ASSERT_TRUE(gate->setEnabled(false));
        EXPECT_FALSE(gate->enabled());
        EXPECT_FALSE(physics->isPushed());
        EXPECT_EQ(physics->actor(), actor);
        EXPECT_EQ(gate->inside(), 0);
        gate->onObjectEnter(crate, *gate);
        gate->onObjectLeave(crate, *gate);
        gate->onObjectLeave(crate, *gate);
        EXPECT_EQ(gate->inside(), 0);
        ASSERT_TRUE(gate->setEnabled(true));
        EXPECT_TRUE(physics->isPushed());
        EXPECT_EQ(gate->inside(), 1);
        EXPECT_EQ(enters(), 2u); // the crate inside was entered before
        gate->onObjectEnter(crate, *gate);
        EXPECT_EQ(enters(), 3u);
        ASSERT_TRUE(gate->setEnabled(false));
        gate->onObjectEnter(barrel, *gate); // came in while held: entered when turned on
        gate->onObjectEnter(keg, *gate); // came and went: nothing
        gate->onObjectLeave(keg, *gate);
        ASSERT_TRUE(gate->setEnabled(true));
        EXPECT_EQ(gate->inside(), 3);
        EXPECT_EQ(enters(), 4u);
    }
    ScriptReleaseQueue::drain();
    EXPECT_TRUE(gate->enabled());
    EXPECT_EQ(physics->actor(), actor);
    EXPECT_EQ(gate->inside(), 3);
    EXPECT_EQ(enters(), 4u);
    MemoryStream saved;
    {
        const ScriptCallScope call;
        for (bool on : {false, true, false})
            ASSERT_TRUE(gate->setEnabled(on));
        EXPECT_EQ(physics->actor(), actor);
        EXPECT_EQ(gate->inside(), 0);
        EXPECT_EQ(ScriptReleaseQueue::pending(), 1u);
        ASSERT_GT(gate->writeState(saved), 0); // a queued call saves in the hold
    }
    ScriptReleaseQueue::drain();
    EXPECT_EQ(physics->actor(), nullptr);
    EXPECT_EQ(gate->inside(), 0);

    // Loaded (from a script call), the save's snapshot brings the waiting box back: the
    // disabled trigger counts and enters nothing, and its box goes at the drain.
    ASSERT_TRUE(physics->create());
    saved.setPosition(0);
    ASSERT_EQ(gate->readState(saved), saved.size());
    {
        const ScriptCallScope call;
        ASSERT_TRUE(gate->push());
        gate->onObjectEnter(barrel, *gate);
        EXPECT_EQ(gate->inside(), 0);
        EXPECT_FALSE(gate->enabled());
    }
    ScriptReleaseQueue::drain();
    EXPECT_EQ(physics->actor(), nullptr);
    EXPECT_EQ(enters(), 4u);
    SceneTriggers::setInstance(nullptr);
}

// Without a physics scene the trigger has no physics trigger: enabling says so.
TEST_F(TriggersTest, WithoutAPhysicsSceneATriggerCannotBeEnabled)
{
    ASSERT_TRUE(buildPackage());
    Scene bare("bare");
    TriggersCore core(bare);
    KzPose_Trigger waypoint;
    waypoint.name = "gate";
    const uint32_t handle = core.addStatic(waypoint);
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(logged(" Cannot create static trigger [gate]: physics scene not found"));
    auto* gate = static_cast<Trigger*>(resolveObjectHandle(handle));
    EXPECT_FALSE(gate->setEnabled(true));
    EXPECT_TRUE(logged(" Can't find assigned physics trigger object for trigger [gate]"));
    EXPECT_FALSE(gate->enabled());
    EXPECT_TRUE(core.remove(*gate));
    EXPECT_EQ(core.find("gate"), nullptr);
    test::Member other(GO_TRIGGER, "other", nullptr);
    EXPECT_FALSE(core.remove(other));
    EXPECT_TRUE(logged("Can't find trigger to delete"));
}

// A trigger removed while a script call runs (a waypoint released by a handler) leaves the
// scene and its physics trigger leaves the physics scene at once; both objects stay readable
// until the queue's drain, as they do in the program, whose engine points ObjectRelease at it.
TEST_F(TriggersTest, ATriggerRemovedUnderACallIsUnlinkedAtOnceAndFreedAtTheDrain)
{
    ObjectRelease::setReleaser(&ScriptReleaseQueue::releaseObject);
    load(Bytes().i32(1).append(triggerRecord("gate", 4)));
    TriggerStatic* gate = trigger("gate");
    ASSERT_NE(gate, nullptr);
    ASSERT_TRUE(gate->setEnabled(true));
    const uint32_t gateHandle = makeObjectHandle(gate);
    const uint32_t physicsHandle = gate->physicsTriggerId();
    auto* physics = static_cast<PhysicsTrigger*>(resolveObjectHandle(physicsHandle));
    ASSERT_NE(physics, nullptr);
    {
        const ScriptCallScope call;
        ASSERT_TRUE(scene->triggers()->remove(*gate));
        EXPECT_EQ(resolveObjectHandle(gateHandle), nullptr);
        EXPECT_EQ(resolveObjectHandle(physicsHandle), nullptr);
        EXPECT_EQ(trigger("gate"), nullptr);
        EXPECT_TRUE(scene->physicsScene()->triggers().empty());
        EXPECT_EQ(gate->triggerName(), "gate");
        EXPECT_EQ(physics->actor(), nullptr);
        EXPECT_FALSE(physics->isPushed());
        // Both objects, and the disabling's take-down, which finds the trigger gone.
        EXPECT_EQ(ScriptReleaseQueue::pending(), 3u);
    }
    ScriptReleaseQueue::drain();
    EXPECT_EQ(ScriptReleaseQueue::pending(), 0u);
}

// The saved state: u32 physics trigger id, u8 enabled, 48 pose bytes, 12 size bytes,
// u32 inside count, u8 name length and the name.
TEST_F(TriggersTest, SavedStateIsWrittenAndReadFieldByField)
{
    Scene bare("bare");
    Bytes golden;
    golden.u32(0).u8(1).identityPose(4, 5, 6).f32(1).f32(2).f32(3).u32(uint32_t(-2)).name8("gate");
    std::unique_ptr<TriggerStatic> loaded(TriggerStatic::createForLoading(bare, "bare.gate"));
    EXPECT_EQ(loaded->triggerName(), "load");
    MemoryStream in = golden.stream();
    ASSERT_EQ(loaded->readState(in), int32_t(golden.data.size()));
    EXPECT_EQ(loaded->triggerName(), "gate");
    EXPECT_TRUE(loaded->enabled());
    EXPECT_EQ(loaded->inside(), -2);
    EXPECT_EQ(loaded->pose().translation, (Vector3{4, 5, 6}));
    MemoryStream out;
    ASSERT_EQ(loaded->writeState(out), int32_t(golden.data.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), golden.data);

    // A name over 127 bytes and a state cut short are refused, the trigger unchanged.
    Bytes longName;
    longName.u32(0).u8(0).identityPose().f32(0).f32(0).f32(0).u32(0).u8(128).text(std::string(128, 'x'));
    Bytes cut = golden;
    cut.data.pop_back();
    for (const Bytes* bad : {&longName, &cut}) {
        MemoryStream stream = bad->stream();
        EXPECT_LT(loaded->readState(stream), 0);
        EXPECT_EQ(loaded->triggerName(), "gate");
    }
    loaded->setEnabled(false); // names no physics trigger here
}

TEST(SceneTriggersState, HandlerNamesAreSavedAndLongOnesRefused)
{
    SceneTriggers triggers(nullptr, nullptr);
    triggers.onEnter = "enter";
    MemoryStream out;
    ASSERT_EQ(triggers.write(out), 4 + 5 + 4);
    SceneTriggers back(nullptr, nullptr);
    out.setPosition(0);
    ASSERT_EQ(back.read(out), 13);
    EXPECT_EQ(back.onEnter, "enter");
    EXPECT_EQ(back.onLeave, "");

    Bytes tooLong;
    tooLong.u32(2048).text(std::string(2048, 'a')).u32(0);
    MemoryStream in = tooLong.stream();
    EXPECT_LT(back.read(in), 0);
    EXPECT_EQ(back.onEnter, "enter");
}

// The script host's part of a save: the trigger object's two names (u32 lengths), then the
// world object's sixteen event slots (u16 lengths); read back, it writes the same bytes.
TEST(SceneTriggersState, TheHostPartReadsAndWritesBackFromItsTable)
{
    Bytes saved;
    saved.u32(5).text("enter").u32(0);
    for (int slot = 0; slot < 16; ++slot) {
        const std::string name = slot == 3 ? "onOver" : slot == 15 ? "x" : "";
        saved.u16(uint16_t(name.size())).text(name);
    }
    SceneTriggers triggers(nullptr, nullptr);
    ScriptApiObjects host;
    host.triggers = &triggers;
    MemoryStream in = saved.stream();
    ASSERT_EQ(host.read(in), int32_t(saved.data.size()));
    EXPECT_EQ(triggers.onEnter, "enter");
    EXPECT_EQ(host.worldEvents.get(3), "onOver");
    MemoryStream out;
    ASSERT_EQ(host.write(out), int32_t(saved.data.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), saved.data);

    // Without the trigger object its names are skipped on reading and written empty.
    ScriptApiObjects bare;
    MemoryStream again = saved.stream();
    ASSERT_EQ(bare.read(again), int32_t(saved.data.size()));
    EXPECT_EQ(bare.worldEvents.get(15), "x");
}

} // namespace
} // namespace qm
