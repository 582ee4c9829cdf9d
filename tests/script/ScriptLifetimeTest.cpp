// Scripts hold handles: calls on objects the engine released are refused, never
// reach freed memory, and handles follow objects that move.
#include "ScriptFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptRef.h"

#include <memory>

namespace qm::test {
namespace {

const char* const kScript = R"(
function system_reset() end
function onAction(timer) fired = (fired or 0) + 1 end
)";

class ScriptLifetimeTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        timers.setSceneTimers([this] { return sceneTimers.get(); });
        ASSERT_TRUE(start({{"main", kScript}})) << ::testing::PrintToString(logTexts());
    }
    std::unique_ptr<TimerCore> sceneTimers = std::make_unique<TimerCore>(&host);
};

TEST_F(ScriptLifetimeTest, ATimerRemovedAfterFiringIsRefused)
{
    ASSERT_TRUE(exec("T = timersAPI:getGlobal():create('short', 0.2); T:setEvent(6, 'onAction')")) << lastError;
    timers.global().update(0.25, 0.0);
    ASSERT_EQ(timers.global().count(), 0u);
    log.clear();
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
    ASSERT_TRUE(exec("n = tostring(S:count()); t = tostring(S:create('again', 1)); p = tostring(T.period)")) << lastError;
    EXPECT_EQ(global("n"), "nil");
    EXPECT_EQ(global("t"), "nil");
    EXPECT_EQ(global("p"), "nil");
    EXPECT_TRUE(logged("TimerCore: object was released"));
    EXPECT_TRUE(logged("Timer: object was released"));
    ASSERT_TRUE(exec("none = tostring(timersAPI:get())")) << lastError;
    EXPECT_EQ(global("none"), "nil");
    EXPECT_TRUE(logged("Can't use scene timers: Create scene first"));
}

// A reload reads into the same root: "globals" keeps working, nodes below it are new.
TEST_F(ScriptLifetimeTest, TheGlobalsRootSurvivesAReloadWhileHeldNodesAreRefused)
{
    ASSERT_TRUE(exec("G = globals; V = globals:get('system.SF_ui_title'); V.value = 'changed'")) << lastError;
    ASSERT_TRUE(variables.globals.initialize());
    log.clear();
    ASSERT_TRUE(exec("title = G:get('system.SF_ui_title').value; old = tostring(V.value)")) << lastError;
    EXPECT_EQ(global("title"), "Quenmire test");
    EXPECT_EQ(global("old"), "nil");
    EXPECT_TRUE(logged("Variable: object was released"));
}

// The attach adds children to "system", whose array moves its nodes when it grows.
TEST_F(ScriptLifetimeTest, NodeHandlesFollowTheirNodesThroughAnAttachInUpdateMode)
{
    ASSERT_TRUE(exec("V = globals:get('system.SF_ui_title')")) << lastError;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        MemoryStream stream;
        StreamWriter w(stream);
        w.u16(6).bytes("system", 6).u8(1).bytes(name, 1).u32(SVT_NUMBER).f32(1.0f).u32(0);
        stream.setPosition(0);
        ASSERT_EQ(variables.globals.loadResource(stream, name, 1), 0);
    }
    ASSERT_EQ(variables.globals.root().get("system")->children().size(), 7u);
    ASSERT_TRUE(exec("title = V.value; V.value = 'set'")) << lastError;
    EXPECT_EQ(global("title"), "Quenmire test");
    EXPECT_EQ(variables.globals.root().get("system.SF_ui_title")->text(), "set");
}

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
    Probe copy = probes[0];
    EXPECT_EQ(first.get(), &probes[0]); // a copy is another object

    probes.clear();
    EXPECT_EQ(first.get(), nullptr);
    auto reused = std::make_unique<Probe>(); // takes the freed slot
    const ScriptRef<Probe> second(reused.get());
    EXPECT_EQ(second.handle().slot, first.handle().slot);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), reused.get());
}

} // namespace
} // namespace qm::test
