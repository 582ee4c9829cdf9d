// Scripts hold handles: calls on objects the engine released are refused, never
// reach freed memory, and handles follow objects that move.
#include "ScriptFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptRef.h"
#include "script/ScriptReleaseQueue.h"

#include <lua.hpp>

#include <climits>
#include <functional>
#include <memory>

namespace qm::test {
namespace {

// onAction counts its calls in a global that starts out as nil, hence the "or 0".
const char* const kScript = R"(
function system_reset() end
function onAction(timer) fired = (fired or 0) + 1 end
)";

// Adds a scene timer core beside the global one. The test owns it, so dropping the pointer stands
// for the end of a scene.
class ScriptLifetimeTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The function is asked for the current core instead of storing a pointer, so it yields
        // null once the scene's core has been dropped.
        timers.setSceneTimers([this] { return sceneTimers.get(); });
        ASSERT_TRUE(start({{"main", kScript}})) << ::testing::PrintToString(logTexts());
    }
    std::unique_ptr<TimerCore> sceneTimers = std::make_unique<TimerCore>(&host);
};

TEST_F(ScriptLifetimeTest, ATimerRemovedAfterFiringIsRefused)
{
    ASSERT_TRUE(exec("T = timersAPI:getGlobal():create('short', 0.2); T:setEvent(6, 'onAction')")) << lastError;
    // The step of 0.25 passes the period of 0.2, so the timer fires once and, since it does not
    // loop, is removed while T still refers to it.
    timers.global().update(0.25, 0.0);
    ASSERT_EQ(timers.global().count(), 0u);
    log.clear();
    // Refused reads and calls give nil and do not raise, so the chunk runs to its end. Reading
    // elapsed, calling set, writing period and reading id make the four log lines counted below;
    // classof answers without needing the object.
    ASSERT_TRUE(exec("e = tostring(T.elapsed); s = tostring(T:set(1)); T.period = 3; id = tostring(T.id)\n"
                     "c = T:classof()"))
        << lastError;
    EXPECT_EQ(global("e"), "nil");
    EXPECT_EQ(global("s"), "nil");
    EXPECT_EQ(global("id"), "nil");
    EXPECT_EQ(global("c"), "Timer");
    EXPECT_EQ(loggedCount("Timer: object was released"), 4u);
    EXPECT_EQ(timers.global().count(), 0u);
}

TEST_F(ScriptLifetimeTest, ASceneTimerCoreIsRefusedOnceItsSceneIsGone)
{
    ASSERT_TRUE(exec("S = timersAPI:get(); S:create('scene', 5); T = S:get('scene')")) << lastError;
    sceneTimers->deleteAll();
    sceneTimers.reset();
    log.clear();
    // S refers to the core and T to a timer in it. Both are gone, and each is refused under its
    // own class name.
    ASSERT_TRUE(exec("n = tostring(S:count()); t = tostring(S:create('again', 1)); p = tostring(T.period)")) << lastError;
    EXPECT_EQ(global("n"), "nil");
    EXPECT_EQ(global("t"), "nil");
    EXPECT_EQ(global("p"), "nil");
    EXPECT_TRUE(logged("TimerCore: object was released"));
    EXPECT_TRUE(logged("Timer: object was released"));
    // Asking for the scene core without a scene is a different case from a stale handle: it gives
    // nil with a message of its own.
    ASSERT_TRUE(exec("none = tostring(timersAPI:get())")) << lastError;
    EXPECT_EQ(global("none"), "nil");
    EXPECT_TRUE(logged("Can't use scene timers: Create scene first"));
}

// What a scene release and a game load do to the timers, started from a script:
// "releaseAll()" empties the global timers and drops the scene's core.
class TimersReleasedByTheirHandlers : public ScriptLifetimeTest {
protected:
    void SetUp() override
    {
        ScriptLifetimeTest::SetUp();
        lua_pushlightuserdata(host.state(), this);
        lua_pushcclosure(
            host.state(),
            [](lua_State* L) {
                auto* test = static_cast<TimersReleasedByTheirHandlers*>(lua_touserdata(L, lua_upvalueindex(1)));
                // The timer whose handler is running belongs to one of these two cores, so its
                // core may be emptied or destroyed while its own update or method is still on the
                // call stack.
                test->timers.global().deleteAll();
                // Guards against a call that comes when the scene core is already gone.
                if (test->sceneTimers)
                    test->sceneTimers->deleteAll();
                test->sceneTimers.reset();
                return 0;
            },
            1);
        lua_setglobal(host.state(), "releaseAll");
        ASSERT_TRUE(exec("function release(timer) released = (released or 0) + 1; releaseAll() end")) << lastError;
    }
};

TEST_F(TimersReleasedByTheirHandlers, NothingIsTouchedAfterTheHandlerReleasedIt)
{
    struct Case {
        const char* name;
        const char* script;
        // Drives the time for cases that need an update. It is null where the script itself sets
        // off the release, as stop and delete do.
        std::function<void(TimerCore* scene)> after;
    };
    const auto update = [](double step) {
        // The step is copied because the returned function is used after update has returned.
        return [step](TimerCore* scene) { scene->update(step, 0.0); };
    };
    // In the first case 0.35 covers three periods of 0.1, yet "released" must end at 1, as the
    // timer no longer exists after its first action. The other cases reach the handler through a
    // one-shot running out, a stop or a delete, on scene and global timers.
    const Case cases[] = {
        {"a looping scene timer's action", "T = timersAPI:get():create('t', 0.1); T.loop = true; T:setEvent(6, 'release')",
         update(0.35)},
        {"the release after a one-shot fired", "T = timersAPI:get():create('t', 0.1); T:setEvent(15, 'release')",
         update(0.2)},
        {"a script's stop", "T = timersAPI:get():create('t', 5); T:setEvent(15, 'release'); T:stop()", nullptr},
        {"a script's delete", "S = timersAPI:get(); T = S:create('t', 5); T:setEvent(15, 'release'); S:delete('t')",
         nullptr},
        {"a global timer's stop", "T = timersAPI:getGlobal():create('g', 5); T:setEvent(15, 'release'); T:stop()",
         nullptr},
        {"a global timer's release", "T = timersAPI:getGlobal():create('g', 0.1); T:setEvent(15, 'release')",
         [this](TimerCore*) { timers.global().update(0.2, 0.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case dropped the scene core, so each one starts with a new one.
        sceneTimers = std::make_unique<TimerCore>(&host);
        ASSERT_TRUE(exec(std::string("released = 0; ") + c.script)) << lastError;
        if (c.after)
            c.after(sceneTimers.get());
        EXPECT_EQ(global("released"), "1");
        EXPECT_FALSE(sceneTimers);
        EXPECT_EQ(timers.global().count(), 0u);
        log.clear();
        // T still refers to the released timer, so reading from it must be refused and not reach
        // freed memory.
        ASSERT_TRUE(exec("p = tostring(T.period)")) << lastError;
        EXPECT_EQ(global("p"), "nil");
        EXPECT_TRUE(logged("Timer: object was released"));
    }
}

// A reload reads into the same root: "globals" keeps working, and a node held below it
// is found again by its path while that path exists.
TEST_F(ScriptLifetimeTest, HeldNodesFollowTheirPathsThroughAReload)
{
    MemoryStream stream;
    // Describes one extra number node: the parent path and the node name, each after its length,
    // then the type, the value and a final zero.
    StreamWriter(stream).u16(6).bytes("system", 6).u8(5).bytes("extra", 5).u32(SVT_NUMBER).f32(1.0f).u32(0);
    stream.setPosition(0);
    ASSERT_EQ(variables.globals.loadResource(stream, "extra", 1), 0);
    // Takes handles in different ways before the reload: the root, a branch, a leaf by name, the
    // same leaf by index and the attached extra node. The changed title shows later whether the
    // reload really restored the value.
    ASSERT_TRUE(exec("G = globals; S = globals:get('system'); V = S:get('SF_ui_title'); V.value = 'changed'\n"
                     "I = G:get('system', 1); E = G:get('system.extra')"))
        << lastError;
    // Reads the packaged file again. It does not contain "extra", so that path is the only held
    // one that ends.
    ASSERT_TRUE(variables.globals.initialize());
    log.clear();
    ASSERT_TRUE(exec("title = G:get('system.SF_ui_title').value; held = tostring(V.value)\n"
                     "byIndex = tostring(I.value); inner = tostring(S:get('SF_ui_title').value)\n"
                     "gone = tostring(E.value)"))
        << lastError;
    EXPECT_EQ(global("title"), "Quenmire test");
    EXPECT_EQ(global("held"), "Quenmire test");
    EXPECT_EQ(global("byIndex"), "Quenmire test");
    EXPECT_EQ(global("inner"), "Quenmire test");
    EXPECT_EQ(global("gone"), "nil");
    EXPECT_EQ(loggedCount("Variable: object was released"), 1u);
    // Writing through the old handle must reach the node now in the tree, not a detached copy, so
    // the value is read back from the C++ side.
    ASSERT_TRUE(exec("V.value = 'again'")) << lastError;
    EXPECT_EQ(variables.globals.root().get("system.SF_ui_title")->text(), "again");
}

// The attach adds children to "system", whose array moves its nodes when it grows.
TEST_F(ScriptLifetimeTest, NodeHandlesFollowTheirNodesThroughAnAttachInUpdateMode)
{
    ASSERT_TRUE(exec("V = globals:get('system.SF_ui_title')")) << lastError;
    // Five separate attaches make the array grow step by step; with the two packaged children it
    // ends at 7.
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        MemoryStream stream;
        StreamWriter w(stream);
        w.u16(6).bytes("system", 6).u8(1).bytes(name, 1).u32(SVT_NUMBER).f32(1.0f).u32(0);
        stream.setPosition(0);
        ASSERT_EQ(variables.globals.loadResource(stream, name, 1), 0);
    }
    ASSERT_EQ(variables.globals.root().get("system")->children().size(), 7u);
    // V was taken before the growth. If it had kept the node's address, this read and write would
    // go to memory the array has given up.
    ASSERT_TRUE(exec("title = V.value; V.value = 'set'")) << lastError;
    EXPECT_EQ(global("title"), "Quenmire test");
    EXPECT_EQ(variables.globals.root().get("system.SF_ui_title")->text(), "set");
}

// A minimal object that can be referred to; the value only serves to recognise it after a move.
struct Probe : ScriptReferable<Probe> {
    int value = 0;
};

TEST(ScriptHandleTest, HandlesFollowMovesAndNeverAnswerForAReusedSlot)
{
    std::vector<Probe> probes(1);
    probes[0].value = 7;
    const ScriptRef<Probe> first(&probes[0]);
    for (int i = 0; i < 20; ++i)
        probes.emplace_back(); // reallocates several times
    ASSERT_EQ(first.get(), &probes[0]);
    EXPECT_EQ(first.get()->value, 7);
    // The copy carries the value but not the identity, so existing handles stay with the source
    // object.
    Probe copy = probes[0];
    EXPECT_EQ(first.get(), &probes[0]); // a copy is another object

    // Destroying the objects frees their slots, and a handle to any of them must answer null from
    // here on.
    probes.clear();
    EXPECT_EQ(first.get(), nullptr);
    auto reused = std::make_unique<Probe>(); // takes the freed slot
    const ScriptRef<Probe> second(reused.get());
    // Both handles name the same slot, so only the generation stored with it can tell the old
    // object from the new one.
    EXPECT_EQ(second.handle().slot, first.handle().slot);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), reused.get());
}

// Sets the caller's flag when destroyed, which shows the exact moment of freeing. The flag must
// outlive the object.
struct Flagged {
    explicit Flagged(bool& freed) : freed(freed) {}
    ~Flagged() { freed = true; }
    bool& freed;
};

TEST(ScriptReleaseQueueTest, WhatACallReleasesIsFreedByTheFirstDrainOutsideCalls)
{
    bool freed = false;
    {
        const ScriptCallScope outer;
        {
            const ScriptCallScope inner;
            // Inside a call the object is handed to the queue and kept, since code further up the
            // call stack may still be using it.
            ScriptReleaseQueue::release(std::make_unique<Flagged>(freed));
        }
        // The inner scope has ended but the outer one is still open, so this drain must leave the
        // object alone.
        ScriptReleaseQueue::drain();
        EXPECT_FALSE(freed);
    }
    EXPECT_FALSE(freed);
    // Leaving the last scope does not free anything by itself; this is the first drain with no
    // call open.
    ScriptReleaseQueue::drain();
    EXPECT_TRUE(freed);
    freed = false;
    // With no call open there is nothing to wait for, so the release frees at once.
    ScriptReleaseQueue::release(std::make_unique<Flagged>(freed));
    EXPECT_TRUE(freed);
}

// A slot whose generation count would wrap is never used again: a handle of long ago
// must not answer for whatever object takes the slot next.
TEST(ScriptHandleTest, ASlotAtTheEndOfItsGenerationsIsRetiredForGood)
{
    auto probe = std::make_unique<Probe>();
    // Taking a handle gives the object its slot, whose number is needed to set the generation
    // directly.
    const uint32_t slot = ScriptRef<Probe>(probe.get()).handle().slot;
    ScriptObjectTable::setGeneration(slot, 1);
    const ScriptRef<Probe> ancient(probe.get());
    // Moves the slot to the last generation without billions of reuses. One more step would wrap
    // to 0 and then come back to 1, the generation held by "ancient".
    ScriptObjectTable::setGeneration(slot, UINT32_MAX);
    const ScriptRef<Probe> last(probe.get());
    probe.reset();
    std::vector<std::unique_ptr<Probe>> others;
    for (int i = 0; i < 8; ++i) {
        // The new objects are kept alive so that each needs a slot of its own, and none may be
        // given the retired one.
        others.push_back(std::make_unique<Probe>());
        EXPECT_NE(ScriptRef<Probe>(others.back().get()).handle().slot, slot);
    }
    EXPECT_EQ(ancient.get(), nullptr);
    EXPECT_EQ(last.get(), nullptr);
}

} // namespace
} // namespace qm::test
