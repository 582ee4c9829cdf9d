/*
 * Checks in which order a RenderList calls its entries across passes and levels, and when an entry
 * drops out. The tests add entries whose contexts answer from a script, gather the active ones
 * with collect(), run a pass or a whole scene and compare the call log with the expected sequence.
 * Scene hooks write to the same log, so their place among the entries is checked too. In mode 0 an
 * answer above the current level asks for a visit at that level, 0 ends the entry's calls until
 * the next collect(), and -1 keeps it without adding a level.
 */
#include "render/ObjectContext.h"
#include "render/RenderList.h"
#include "render/RenderListScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qm {
namespace {

using Calls = std::vector<std::string>;

// A context that notes each call as "name:pass/level/mode" and answers from a script of
// levels (the last answer repeats).
class ScriptedContext : public ObjectContext {
public:
    ScriptedContext(std::string name, Calls& calls, std::deque<int32_t> answers, bool active = true)
        : name_(std::move(name)), calls_(calls), answers_(std::move(answers)), active_(active)
    {
    }
    bool isActive() override { return active_; }
    int32_t render(int32_t pass, int32_t level, int32_t mode) override
    {
        calls_.push_back(name_ + ":" + std::to_string(pass) + "/" + std::to_string(level) + "/" + std::to_string(mode));
        // The script needs at least one answer, since front() of an empty deque is undefined. The
        // last one is never popped: {3, 5, 0} gives 3, then 5, then 0 for good.
        const int32_t answer = answers_.front();
        if (answers_.size() > 1)
            answers_.pop_front();
        return answer;
    }

private:
    std::string name_;
    Calls& calls_;
    std::deque<int32_t> answers_;
    bool active_;
};

class NotingScene : public RenderListScene {
public:
    explicit NotingScene(Calls& calls) : calls_(calls) {}
    bool hasRainMap() const override { return rain; }
    int32_t renderRainPass(int32_t level, int32_t pass) override
    {
        calls_.push_back("rain:" + std::to_string(pass) + "/" + std::to_string(level));
        // Asks for level 50 from level 0 of pass 1, then answers 0 at level 50, so the rain is
        // called twice and no more.
        return pass == 1 && level < 50 ? 50 : 0;
    }
    void renderShadowsForCurrentLight() override { calls_.push_back("shadows"); }
    void renderSky(bool fixed) override { calls_.push_back(fixed ? "sky fixed" : "sky"); }
    bool rain = false;

private:
    Calls& calls_;
};

struct RenderListTest : ::testing::Test {
    // The reference stays valid while more entries are added, because the vector holds pointers
    // and only those move when it grows.
    RenderListEntry& add(const std::string& name, std::deque<int32_t> answers, bool active = true)
    {
        entries.push_back(
            std::make_unique<RenderListEntry>(std::make_unique<ScriptedContext>(name, calls, answers, active)));
        list.add(*entries.back());
        return *entries.back();
    }
    void collect()
    {
        list.refreshActiveFlags();
        list.collectActive();
    }

    // Members are destroyed in reverse order: the entries go first, while the list they unlink
    // from and the log their contexts refer to still exist.
    Calls calls;
    RenderList list;
    std::vector<std::unique_ptr<RenderListEntry>> entries;
};

TEST_F(RenderListTest, PassOneVisitsNewestFirstAndPassTwoOldestFirst)
{
    add("a", {0});
    add("b", {0});
    add("c", {0});
    collect();
    list.renderPass(nullptr, 2, 0);
    EXPECT_EQ(calls, (Calls{"a:2/0/0", "b:2/0/0", "c:2/0/0"}));
    calls.clear();
    // Each entry answered 0 in pass 2 and is done, so pass 1 would call nothing without gathering
    // again.
    collect();
    list.renderPass(nullptr, 1, 0);
    EXPECT_EQ(calls, (Calls{"c:1/0/0", "b:1/0/0", "a:1/0/0"}));
}

TEST_F(RenderListTest, LevelsAreVisitedInOrderUntilEachEntryAnswersZero)
{
    add("five", {5, 0});
    add("three", {3, 5, 0});
    collect();
    list.renderPass(nullptr, 2, 0);
    // An entry is called at every level reached while it stays in, not just the one it asked for:
    // "five" asked for 5, is called at 3 and ends there with 0.
    EXPECT_EQ(calls, (Calls{"five:2/0/0", "three:2/0/0", "five:2/3/0", "three:2/3/0", "three:2/5/0"}));
}

// A context whose last object leaves while the list asks it: its entry leaves the list.
class LeavingContext : public ObjectContext {
public:
    bool isActive() override
    {
        entry->detach();
        return false;
    }
    int32_t render(int32_t, int32_t, int32_t) override { return 0; }
    RenderListEntry* entry = nullptr;
};

TEST_F(RenderListTest, AnEntryLeavingWhileAskedLeavesTheOthersAsked)
{
    auto leaving = std::make_unique<LeavingContext>();
    LeavingContext* context = leaving.get();
    entries.push_back(std::make_unique<RenderListEntry>(std::move(leaving)));
    // Has to be set before collect(), because isActive() detaches through this pointer.
    context->entry = entries.back().get();
    list.add(*entries.back()); // asked first
    add("a", {0});
    add("b", {0});
    collect();
    list.renderPass(nullptr, 2, 0);
    // Sorted because this test is about who gets called, not in which order.
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (Calls{"a:2/0/0", "b:2/0/0"}));
}

TEST_F(RenderListTest, OwnOrLowerLevelAddsNoLevel)
{
    add("stays", {-1, 2, 0});
    add("asks", {4, 0});
    collect();
    list.renderPass(nullptr, 2, 0);
    // "stays" answers 2 at level 4: not above, so no level 2 visit; it stays in the list.
    EXPECT_EQ(calls, (Calls{"stays:2/0/0", "asks:2/0/0", "stays:2/4/0", "asks:2/4/0"}));
}

TEST_F(RenderListTest, AnEntryDoneInPassTwoIsNotCalledInPassOne)
{
    add("done", {0});
    add("more", {-1});
    collect();
    list.renderPass(nullptr, 2, 0);
    calls.clear();
    list.renderPass(nullptr, 1, 0);
    // Pass 1 goes on to level 100 by itself; "more" answers -1 and never asks for it.
    EXPECT_EQ(calls, (Calls{"more:1/0/0", "more:1/100/0"}));
}

TEST_F(RenderListTest, ShadowHookRunsOnceAtLevelHundredEvenWithoutEntries)
{
    NotingScene scene(calls);
    scene.rain = true;
    list.renderPass(&scene, 1, 0);
    EXPECT_EQ(calls, (Calls{"rain:1/0", "rain:1/50", "shadows"}));
    calls.clear();
    // The three 200s are used up at levels 0, 50 and 100, and the 0 at level 200. At level 100 the
    // entries come before the shadow hook, while at levels 0 and 50 the rain comes before them.
    add("late", {200, 200, 200, 0});
    collect();
    list.renderPass(&scene, 1, 0);
    EXPECT_EQ(calls, (Calls{"rain:1/0", "late:1/0/0", "rain:1/50", "late:1/50/0", "late:1/100/0", "shadows",
                            "late:1/200/0"}));
}

TEST_F(RenderListTest, InactiveEntriesStayOutAndTheSceneOrderDrawsTheSkyBetweenPasses)
{
    add("hidden", {0}, false);
    add("shown", {0});
    collect();
    NotingScene scene(calls);
    int32_t details = 0;
    bool unbound = false;
    list.setDetails([&] { return details; });
    list.setUnbindShaders([&] { unbound = true; });
    list.renderScene(&scene);
    EXPECT_TRUE(unbound);
    // "shown" finishes in pass 2 with its 0, so after the sky pass 1 logs only the shadow hook.
    EXPECT_EQ(calls, (Calls{"shown:2/0/0", "sky fixed", "shadows"}));
}

TEST_F(RenderListTest, FlatOrderAsksPrePassThenBothPasses)
{
    add("flat", {-1, 7, -1, 0, 0, 0});
    collect();
    list.renderWithoutScene();
    // The answers in turn: -1 to the pre-pass (mode 2), 7 in pass 2, which adds level 7, and -1 in
    // pass 1. At level 7 the pre-pass answer 0 does not stop the pass 2 call, but the 0 given
    // there does stop pass 1.
    EXPECT_EQ(calls, (Calls{"flat:2/0/2", "flat:2/0/0", "flat:1/0/0", "flat:2/7/2", "flat:2/7/0"}));
}

TEST_F(RenderListTest, DetachedEntriesLeaveBothLists)
{
    RenderListEntry& gone = add("gone", {0});
    add("kept", {0});
    collect();
    gone.detach();
    EXPECT_EQ(gone.context(), nullptr);
    list.renderPass(nullptr, 2, 0);
    EXPECT_EQ(calls, (Calls{"kept:2/0/0"}));
    entries.pop_back(); // destroying an entry unlinks it too
    collect();
    calls.clear();
    list.renderPass(nullptr, 2, 0);
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace qm
