#include "SessionFixture.h"

#include "objects/ObjectRepository.h"
#include "script/ScriptHost.h"
#include "script/TimerCore.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <functional>

namespace qm::test {
namespace {

int runBody(lua_State* L)
{
    (*static_cast<const std::function<void()>*>(lua_touserdata(L, lua_upvalueindex(1))))();
    return 0;
}

// Runs `body` inside a call the host makes into Lua: an entry call (a start-up function or a
// queued call at the safe point), or any other.
void inScriptCall(ScriptHost& host, bool entry, const std::function<void()>& body)
{
    lua_State* L = host.state();
    lua_pushlightuserdata(L, const_cast<std::function<void()>*>(&body));
    lua_pushcclosure(L, runBody, 1);
    EXPECT_EQ(host.protectedCall(0, 0, false, entry ? ScriptCallKind::kEntry : ScriptCallKind::kInner), 0);
}

class Session : public ::testing::Test {
protected:
    void SetUp() override { session.attachHooks(hooks); }

    size_t count(const std::string& text) const
    {
        const std::vector<std::string> texts = log.texts();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }

    LogCapture log;
    SaveGame session;
    FakeSessionHooks hooks{session};
};

TEST_F(Session, ProgressAddsTheStageWeights)
{
    session.onProgress = "progress";
    session.startProgress();
    EXPECT_EQ(session.progress(), 0.0f);
    EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "call progress"), 1); // -1 -> 0

    const struct {
        int32_t stage;
        float fraction;
        float value;
        bool called;
    } steps[] = {
        {1, 1.0f, 0.4f, true},  {2, 1.0f, 0.44f, true},   {3, 1.0f, 0.44f, false}, {8, 1.0f, 0.445f, true},
        {10, 1.0f, 0.5f, true}, {2, 0.5f, 0.5f, false},   {16, 0.0f, 0.5f, false}, {14, 0.0005f, 0.5f, false},
        {14, 1.0f, 1.0f, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.stage);
        hooks.calls.clear();
        const int redraws = hooks.redraws;
        session.updateProgress(step.stage, step.fraction);
        EXPECT_FLOAT_EQ(session.progress(), step.value);
        EXPECT_EQ(!hooks.calls.empty(), step.called);
        EXPECT_EQ(hooks.redraws, redraws + 1); // every report redraws
        EXPECT_TRUE(hooks.scriptsDisabled);
    }
    EXPECT_EQ(session.progress(), 1.0f); // exactly
    session.finishProgress();
    EXPECT_EQ(session.progress(), -1.0f);
    EXPECT_FALSE(hooks.scriptsDisabled);
    const int redraws = hooks.redraws;
    session.updateProgress(14, 1.0f); // no run: nothing happens
    EXPECT_EQ(hooks.redraws, redraws);
}

TEST_F(Session, EmptyHandlersAreLogged)
{
    session.startProgress();
    session.updateProgress(1, 0.5f);
    session.updateProgress(1, 0.5f); // unchanged: no message
    session.finishProgress();
    session.finishProgress(); // once per run
    session.fireStartReload();
    session.fireFinishReload();
    EXPECT_EQ(count("Event [game.onStartProgress] not initialized"), 1u);
    EXPECT_EQ(count("Event [game.onProgress] NOT initialized"), 2u);
    EXPECT_EQ(count("Event [game.onFinishProgress] not initialized"), 1u);
    EXPECT_EQ(count("Event [game.onStartReload] NOT initialized"), 1u);
    EXPECT_EQ(count("Event [game.onFinishReload] NOT initialized"), 1u);
    EXPECT_EQ(session.progress(), 0.0f); // the start of a reload sets it
}

// Where a restore or game over may run from: a queued call silently, start-up code with a
// message, and only those; from any other script call, or while a load runs, not at all.
TEST_F(Session, RequestsAreAdmittedByWhereTheyComeFrom)
{
    const std::string restoreMessage = "Load SAVED GAME NOT enabled from this execution point (called from SCENE "
                                       "object event handler), use delayed call instead)";
    const std::string overMessage = "Game over NOT  enabled from this execution point (called from SCENE object "
                                    "event handler), use delayed call instead)";
    ScriptHost host;
    ASSERT_TRUE(host.queue().openState());
    session.attachScriptHost(host);
    inScriptCall(host, true, [this] {
        session.flags |= SaveGame::kInQueuedCall; // a queued call at the safe point
        EXPECT_TRUE(session.gameOver());
        session.loadGame("missing");
        session.flags &= ~SaveGame::kInQueuedCall;
    });
    EXPECT_EQ(count(overMessage), 0u);
    EXPECT_EQ(count(restoreMessage), 0u);

    hooks.calls.clear();
    inScriptCall(host, true, [this] { EXPECT_TRUE(session.gameOver()); }); // start-up code: told, and run
    EXPECT_EQ(count(overMessage), 1u);
    EXPECT_NE(std::find(hooks.calls.begin(), hooks.calls.end(), "finalize"), hooks.calls.end());

    hooks.calls.clear();
    inScriptCall(host, false, [this] { // a handler
        EXPECT_FALSE(session.gameOver());
        session.loadGame("missing");
    });
    inScriptCall(host, true, [&] { // a call the engine makes from inside a queued call
        session.flags |= SaveGame::kInQueuedCall;
        inScriptCall(host, false, [this] { EXPECT_FALSE(session.gameOver()); });
        inScriptCall(host, true, [this] { EXPECT_FALSE(session.gameOver()); });
        session.flags &= ~SaveGame::kInQueuedCall;
    });
    EXPECT_EQ(count(overMessage), 4u);
    EXPECT_EQ(count(restoreMessage), 1u);
    EXPECT_TRUE(hooks.calls.empty()); // nothing ran

    // A progress handler asking for a restore while a run is on.
    session.onProgress = "progress";
    hooks.onHandler = [&](const std::string&) { inScriptCall(host, false, [this] { session.loadGame("other"); }); };
    inScriptCall(host, true, [this] {
        session.flags |= SaveGame::kInQueuedCall;
        session.startProgress();
        session.finishProgress();
        session.flags &= ~SaveGame::kInQueuedCall;
    });
    EXPECT_EQ(count(restoreMessage), 2u);
}

// A game over is one step: what it runs may not load, restore or end the game, and the script
// queue runs no call until it is over.
TEST_F(Session, AGameOverRefusesLoadsAndHoldsTheQueueUntilItEnds)
{
    ScriptHost host;
    ASSERT_TRUE(host.queue().openState());
    session.attachScriptHost(host);
    hooks.onFinalize = [&] {
        EXPECT_FALSE(session.gameOver());
        session.loadGame("missing");
        host.postCall("queued");
        host.dispatch();
        host.dispatchAtSafePoint();
        EXPECT_EQ(host.queue().pending(), 1u);
    };
    EXPECT_TRUE(session.gameOver());
    EXPECT_FALSE(session.loading());
    EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "finalize"), 1);
    EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "read state"), 0);
    host.dispatchAtSafePoint();
    EXPECT_EQ(host.queue().pending(), 0u);
    EXPECT_EQ(count("Can't call undefined script function [queued]"), 1u);
}

TEST_F(Session, GameOverEmptiesTheSceneTextsAndKeepsTheName)
{
    session.setGameId("qm1");
    session.model = "m";
    session.saveFile = "s";
    session.flags |= SaveGame::kInQueuedCall;
    EXPECT_TRUE(session.gameOver());
    // The fake finalize does not call finalizeScenes; the engine's does.
    const std::vector<std::string> texts = log.texts();
    const std::vector<std::string> expected = {
        "----------------- Finalize current game ----------------------",
        "Reset globals variables values",
        "------------ Current game successfully finalized -------------",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(session.gameId(), "qm1");

    ObjectRepository objects;
    TimerCore timers(nullptr);
    std::recursive_mutex soundLock;
    session.onProgress = "kept";
    EXPECT_TRUE(session.finalizeScenes(timers, objects, soundLock));
    EXPECT_EQ(session.sceneName(), "");
    EXPECT_EQ(session.model, "");
    EXPECT_EQ(session.saveFile, "");
    EXPECT_EQ(session.sceneCount(), 0);
    EXPECT_EQ(session.currentSceneIndex(), -1);
    EXPECT_EQ(session.gameId(), "qm1");
    EXPECT_EQ(session.onProgress, "kept"); // handler names survive
}

} // namespace
} // namespace qm::test
