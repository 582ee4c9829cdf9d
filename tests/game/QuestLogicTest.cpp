// The quest interpreter over a qm-mkdata quest and real Lua quest functions: runs, events,
// actions with cases and modes, backups, values and their model zones, and traces.
#include "QuestFixture.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

const char* const kQuestText = "quest q1\n"
                               "event go\n"
                               "  call A|1\n"
                               "  call B\n"
                               "  call C\n"
                               "event stop\n"
                               "  call call\n"
                               "  call C\n"
                               "event missing\n"
                               "  call undefinedFn\n"
                               "  call C\n"
                               "event raise\n"
                               "  call boom\n"
                               "  call C\n"
                               "object door1\n"
                               "  action use=open\n"
                               "    case opened\n"
                               "      rule\n"
                               "      call C\n"
                               "  action use\n"
                               "    case never\n"
                               "      call A|never\n"
                               "    case fallback\n"
                               "      rule\n"
                               "        if no\n"
                               "      rule\n"
                               "        if yes\n"
                               "        if yes\n"
                               "      call B\n"
                               "object chest\n"
                               "  action open\n"
                               "    case any\n"
                               "      rule\n"
                               "      call A|chest\n";

// A call named X runs the Lua function quest_X, so undefinedFn has deliberately no function here.
// Every function leaves a note in trace, which makes the run order visible as one string. Whether
// the loop goes on depends on quest:run(): quest_B always asks for more, quest_A only once
// continueA is set, and quest_C never does, so C ends a run wherever it stands.
const char* const kLua = "trace = ''\n"
                         "function note(s) trace = trace .. s .. ';' end\n"
                         "function quest_A() note('A' .. quest:arg1()) if continueA then quest:run() end end\n"
                         "function quest_B() note('B:' .. quest:object()) quest:run() end\n"
                         "function quest_C() note('C') end\n"
                         "function quest_call() note('call') quest:run() end\n"
                         "function quest_boom() note('boom') error('bad') end\n"
                         "function quest_yes() note('yes:' .. quest:object()) return true end\n"
                         "function quest_no() note('no') return false end\n"
                         "function quest_show() note(quest:arg1() .. ',' .. quest:arg2() .. ',' .. quest:arg3()) end\n"
                         "function quest_inner() note('inner:' .. tostring(quest:run())) end\n";

class QuestLogicTest : public QuestFixture {
protected:
    // The ASSERT lines end the setup at the first failure, and googletest then skips the test
    // body, so no test works on an unselected quest.
    void SetUp() override
    {
        // The base setup comes first because it attaches the logic and registers the script class
        // before startWith initializes the host. The quest can be selected only after startWith
        // has loaded the packaged quests.
        QuestFixture::SetUp();
        ASSERT_TRUE(startWith(questFile("q1", makeQuest(kQuestText)), kLua));
        ASSERT_TRUE(logic.selectQuest("q1"));
    }

    // Runs the chunk and answers the trace it left, emptied for the next step.
    std::string traceOf(const std::string& chunk)
    {
        // The reset is part of the same chunk, so notes from earlier steps can't leak into the
        // answer. A failing chunk is reported but doesn't end the test; the notes made before the
        // error are still returned, which the step with "boom" style calls can compare.
        EXPECT_TRUE(exec("trace = ''\n" + chunk)) << lastError;
        return global("trace");
    }

    // Lists the stack from the bottom up as name/group; the last entry is the one that runs next.
    // Records from an event or action case carry their place in it, starting at 1, while one
    // pushed alone has group 0. The three calls of "go" therefore read C/3, B/2, A/1.
    std::vector<std::string> stackNames() const
    {
        std::vector<std::string> names;
        for (const QuestCallRecord& r : logic.stack.calls)
            names.push_back(r.call.name + "/" + std::to_string(r.group));
        return names;
    }
};

// The request is used up even though there was no record to run. With pending back at 0, the
// direct runStack that follows has nothing to do and answers false.
TEST_F(QuestLogicTest, RunOnAnEmptyStackConsumesTheRequest)
{
    EXPECT_TRUE(exec("r = quest:run()")) << lastError;
    EXPECT_EQ(global("r"), "true");
    EXPECT_EQ(logic.stack.pending, 0);
    EXPECT_FALSE(logic.runStack());
}

// Each function that asks for a run lets the next record run in the same loop.
TEST_F(QuestLogicTest, EventCallsRunWhileFunctionsAskForMore)
{
    // continueA is still unset, so A runs without asking for more: the single request is spent and
    // B and C stay on the stack.
    ASSERT_TRUE(logic.callEvent("go"));
    EXPECT_EQ(stackNames(), (std::vector<std::string>{"C/3", "B/2", "A/1"}));
    EXPECT_EQ(traceOf("quest:run()"), "A1;");
    EXPECT_EQ(logic.stack.pending, 0);
    EXPECT_EQ(logic.stack.calls.size(), 2u);

    // The B and C left over must go first; they would lie under the new records and still be there
    // after C ends the run. Then one request is enough for all three: A asks and B runs, B asks
    // and C runs, C doesn't ask.
    logic.stack.calls.clear();
    ASSERT_TRUE(logic.callEvent("go"));
    EXPECT_EQ(traceOf("continueA = true\nquest:run()"), "A1;B:;C;");
    EXPECT_TRUE(logic.stack.calls.empty());
    EXPECT_EQ(logic.stack.pending, 0);
}

// quest_call does ask for another run, yet the loop ends after a call with this name and its
// request stays in pending. The empty chunk only clears the trace and shows that C hasn't run
// meanwhile. The next runStack then takes the waiting request and runs C without a new
// quest:run().
TEST_F(QuestLogicTest, AFunctionNamedCallEndsTheLoopWithRequestsLeft)
{
    ASSERT_TRUE(logic.callEvent("stop"));
    EXPECT_EQ(traceOf("quest:run()"), "call;");
    EXPECT_EQ(logic.stack.pending, 1);
    EXPECT_EQ(traceOf(""), "");
    EXPECT_TRUE(logic.runStack());
    EXPECT_EQ(global("trace"), "C;");
}

// Undefined: the critical error, and the next record runs without a new request. Raised: the
// host logs it and the request is consumed.
TEST_F(QuestLogicTest, UndefinedFunctionsMoveOnAndRaisedErrorsConsumeTheRequest)
{
    const std::string critical =
        "------------------------------- QUEST CRITICAL ERROR -----------------------------(undefinedFn)----";
    // One request runs through two records here: the undefined one is dropped with the message,
    // and C follows on the same request.
    ASSERT_TRUE(logic.callEvent("missing"));
    EXPECT_EQ(traceOf("quest:run()"), "C;");
    EXPECT_TRUE(logged(critical));

    // The log is cleared because the critical message of the first half would make the last check
    // fail. Of the two records only "boom" has been taken; C remains, since the raised error
    // didn't pass the request on.
    log.clear();
    ASSERT_TRUE(logic.callEvent("raise"));
    EXPECT_EQ(traceOf("quest:run()"), "boom;");
    EXPECT_EQ(logic.stack.calls.size(), 1u);
    EXPECT_FALSE(loggedContaining("QUEST CRITICAL ERROR"));
}

// door1 in mode "open" takes "use=open" (an empty rule line holds at once); without the mode
// "use": a case without rule lines is never taken, the second rule line holds.
TEST_F(QuestLogicTest, ActionsChooseByModeAndCasesByTheirRuleLines)
{
    // Setting the mode directly creates the value entry of door1. The trace stays empty because
    // the bare rule line calls no condition, and because an action only puts its calls on the
    // stack: C waits for a later run.
    logic.findValue(logic.findValues("q1"), "door1").mode = "open";
    EXPECT_EQ(traceOf("ok = quest:action('door1', 'use')"), "");
    EXPECT_EQ(global("ok"), "true");
    EXPECT_EQ(stackNames(), std::vector<std::string>{"C/1"});
    EXPECT_EQ(logic.stack.calls[0].object, "door1");
    EXPECT_EQ(logic.stack.calls[0].source, "use=open");

    // An empty mode makes the plain "use" apply. The trace shows the evaluation: "never" has no
    // rule line and is passed over, the first line of "fallback" fails on "no", and the second
    // calls "yes" twice, since both its conditions must hold. The conditions already see door1 as
    // quest:object(), as does B when it runs.
    logic.stack.calls.clear();
    EXPECT_TRUE(exec("quest:setMode('q1', 'door1', '')")) << lastError;
    EXPECT_EQ(traceOf("quest:action('door1', 'use')"), "no;yes:door1;yes:door1;");
    EXPECT_EQ(stackNames(), std::vector<std::string>{"B/1"});
    EXPECT_EQ(traceOf("quest:run()"), "B:door1;");
}

// An unknown action on a known object is reported twice, with the list of possible actions and
// then with the "Unknown object" message, so that message alone doesn't mean the object is
// missing. Names in the lists are right-aligned to 30 columns: 22 spaces and the 8 characters of
// "use=open", or 25 spaces and the 5 of "door1".
TEST_F(QuestLogicTest, UnknownEventsObjectsAndActionsAreReported)
{
    EXPECT_FALSE(logic.callEvent("nope"));
    EXPECT_TRUE(logged("Q: Error: Unknown event [nope] in quest [q1]."));
    EXPECT_FALSE(logic.doObjectAction("door1", "kick"));
    EXPECT_TRUE(logged("ERROR: Unknown quest action [kick] for object [door1]. Possible actions is:"));
    EXPECT_TRUE(logged("1/2)\t\t" + std::string(22, ' ') + "use=open"));
    EXPECT_TRUE(logged("Q: Error:  Unknown object [door1] in quest [q1]."));
    EXPECT_FALSE(logic.doObjectAction("window", "use"));
    EXPECT_TRUE(logged("Q: Error:  Unknown object [window] in quest [q1]."));

    // "init" reports every entry lacking the action; "recall" does not.
    log.clear();
    // One object that has the action is enough for true: door1 is listed as lacking "open", while
    // the case of chest still puts its A on the stack.
    EXPECT_TRUE(logic.initActionForAll("open"));
    EXPECT_TRUE(logged("ERROR: Unknown quest action [open] for objects:"));
    EXPECT_TRUE(logged("0/1)\t\t" + std::string(25, ' ') + "door1"));
    EXPECT_EQ(stackNames(), std::vector<std::string>{"A/1"});
    log.clear();
    EXPECT_TRUE(logic.doActionForAll("open"));
    EXPECT_FALSE(loggedContaining("ERROR"));
    // No object has "fly", so the answer is false and the error names an empty object.
    EXPECT_FALSE(logic.initActionForAll("fly"));
    EXPECT_TRUE(logged("Q: Error:  Unknown object [] in quest [q1]."));
}

// A pop takes records down to the first one pushed alone; popping the same name again
// discards the older backup; a push restores the records in their old order.
TEST_F(QuestLogicTest, PopAndPushKeepTheStackOrder)
{
    // From the bottom the stack is A/0, B/0, C/3, B/2, A/1 before the pop. The pop takes the three
    // calls of "go" and then B/0, the first record with group 0, and stops there, leaving A/0.
    questLog = true;
    EXPECT_TRUE(exec("quest:push('A', 'bottom', nil)\nquest:push('B', 'x', 'y')")) << lastError;
    ASSERT_TRUE(logic.callEvent("go"));
    EXPECT_TRUE(exec("ok = quest:pop('saved')")) << lastError;
    EXPECT_EQ(global("ok"), "true");
    EXPECT_EQ(stackNames(), std::vector<std::string>{"A/0"});
    EXPECT_TRUE(logged("POP quest function B(x,y,)"));

    // This pop takes the remaining A/0 under the same name, so the four records saved before are
    // lost and the push brings back only A/0. The push also removes the backup, which is why
    // findBackup answers null afterwards.
    EXPECT_TRUE(exec("quest:pop('saved')")) << lastError;
    EXPECT_TRUE(logged("Discard old function [saved]: Already in backup functions repository"));
    EXPECT_TRUE(stackNames().empty());
    EXPECT_TRUE(exec("ok = quest:push('saved')")) << lastError;
    EXPECT_EQ(global("ok"), "true");
    EXPECT_EQ(stackNames(), std::vector<std::string>{"A/0"});
    EXPECT_EQ(logic.stack.calls[0].call.args[0], "bottom");
    EXPECT_EQ(logic.stack.findBackup("saved"), nullptr);

    // Now the calls of "go" lie on the single A/0, and the pop takes all four records. Comparing
    // name and group shows that the round trip keeps the groups too, which a later pop needs to
    // find its end.
    ASSERT_TRUE(logic.callEvent("go"));
    const std::vector<std::string> before = stackNames();
    ASSERT_TRUE(logic.stack.popToBackup("all", false));
    ASSERT_TRUE(logic.stack.pushFromBackup("all", false));
    EXPECT_EQ(stackNames(), before);
}

// Popping nothing still succeeds and registers a backup with no records. A script that pairs each
// pop with a push therefore works on an empty stack as well: the push finds the name, adds nothing
// and removes the backup.
TEST_F(QuestLogicTest, PopOfAnEmptyStackLeavesAnEmptyBackup)
{
    questLog = true;
    ASSERT_TRUE(logic.stack.popToBackup("none", true));
    EXPECT_TRUE(logged("Warning: Can't pop commands [none]: Stack is empty (create zero function backup)"));
    ASSERT_NE(logic.stack.findBackup("none"), nullptr);
    ASSERT_TRUE(logic.stack.pushFromBackup("none", true));
    EXPECT_TRUE(logic.stack.calls.empty());
    EXPECT_EQ(logic.stack.findBackup("none"), nullptr);
}

// "chest:lid" switches only its zone, "chest" all of them, "action." names none; selecting
// the quest applies its values again.
TEST_F(QuestLogicTest, ActionValuesSwitchModelZones)
{
    // Zones start with flags 0, that is, disabled, so each '1' seen later was set by an action
    // value.
    const auto zones = [](std::initializer_list<const char*> names) {
        std::vector<ActionZone> list;
        for (const char* n : names)
            list.push_back(ActionZone{n, {}, {}, 0});
        return list;
    };
    // One character per zone in model order: "01" means hinge off and lid on.
    const auto enabled = [this](const std::string& model) {
        std::string flags;
        for (const ActionZone& z : models[model])
            flags += (z.flags & ActionZone::kEnabled) ? '1' : '0';
        return flags;
    };
    models["chest"] = zones({"hinge", "lid"});
    models["action.x"] = zones({"a"});
    EXPECT_TRUE(exec("quest:setAction('q1', 'chest:lid', 2)")) << lastError;
    EXPECT_EQ(enabled("chest"), "01");
    // 0 is an enabling value like 1 or 2; the zones go off at -1.
    EXPECT_TRUE(exec("quest:setAction('q1', 'chest', 0)")) << lastError;
    EXPECT_EQ(enabled("chest"), "11");
    EXPECT_TRUE(exec("quest:setAction('q1', 'chest', -1)")) << lastError;
    EXPECT_EQ(enabled("chest"), "00");
    // The model has no zone called "none", and the value then counts for all its zones: both go
    // from off to on.
    EXPECT_TRUE(exec("quest:setAction('q1', 'chest:none', 3)")) << lastError;
    EXPECT_EQ(enabled("chest"), "11");
    EXPECT_TRUE(exec("quest:setAction('q1', 'action.x', 1)")) << lastError;
    EXPECT_EQ(enabled("action.x"), "0");

    // Fresh zones are disabled again, so "11" can come only from the stored values. Three apply to
    // the model: "chest" is -1, "chest:lid" is 2 and "chest:none" is 3. The order matters, because
    // -1 applied last would give "00".
    models["chest"] = zones({"hinge", "lid"});
    ASSERT_TRUE(logic.selectQuest("q1"));
    EXPECT_EQ(enabled("chest"), "11");
}

TEST_F(QuestLogicTest, TracesNeedDebugAndQuestLog)
{
    // questLog is still false here, so the call runs without a QCALL line.
    ASSERT_TRUE(logic.callEvent("go"));
    traceOf("quest:run()");
    EXPECT_FALSE(loggedContaining("QCALL>"));

    // Without the clear, the B and C of the first half would still be on the stack and the run
    // message would count 5 commands instead of 3.
    logic.stack.calls.clear();
    questLog = true;
    EXPECT_TRUE(exec("quest.debug = true")) << lastError;
    ASSERT_TRUE(logic.callEvent("go"));
    traceOf("quest:run()");
    EXPECT_TRUE(logged("QEVENT> q1:go()"));
    EXPECT_TRUE(logged("Q:run(0 cmds, 3 commands on stack);"));
    EXPECT_TRUE(logged("QCALL> A(1,,)=TRUE"));
    // Cases and rule lines are counted from 0 in the traces: "fallback" is the second case and its
    // second rule line is the one that holds, so both show 1.
    EXPECT_TRUE(logic.doObjectAction("door1", "use"));
    EXPECT_TRUE(logged("ACTION [use] ->CASE [fallback]1"));
    EXPECT_TRUE(logged("USE RULE [OR] line 1 in [fallback]1 case"));
    EXPECT_TRUE(logged("----------------------------- OBJECT [door1] ---------Call action [use]"));

    EXPECT_FALSE(logic.selectQuest("q9"));
    EXPECT_TRUE(logged("Can't select quest [q9]: Quest NOT found"));
}

TEST_F(QuestLogicTest, ScriptClassQuest)
{
    EXPECT_TRUE(exec("c, n, empty = quest:classof(), quest:name(), quest:test()")) << lastError;
    EXPECT_EQ(global("c"), "Quest");
    EXPECT_EQ(global("n"), "q1");
    EXPECT_EQ(global("empty"), "true");

    // Arguments that aren't given reach the function as empty strings, hence "one,,;".
    EXPECT_EQ(traceOf("quest:push('show', 'one')\nquest:run()"), "one,,;");

    // Reading a value creates its entry: "door" is undefined before the getters and defined after
    // them. A new entry has state 0, tag 0, action -1 and an empty mode, which joins up to
    // "00-1[]".
    EXPECT_TRUE(exec("before = quest:defined('q1', 'door')\n"
                     "s, t, a, m = quest:getState('q1', 'door'), quest:getTag('q1', 'door'),\n"
                     "  quest:getAction('q1', 'door'), quest:getMode('q1', 'door')\n"
                     "after = quest:defined('q1', 'door')"))
        << lastError;
    EXPECT_EQ(global("before"), "false");
    EXPECT_EQ(global("s") + global("t") + global("a") + "[" + global("m") + "]", "00-1[]");
    EXPECT_EQ(global("after"), "true");
    EXPECT_TRUE(exec("quest:setState('q1', 'door', 5)\nquest:setTag('q1', 'door', 6)\n"
                     "s, t = quest:getState('q1', 'door'), quest:getTag('q1', 'door')"))
        << lastError;
    EXPECT_EQ(global("s") + global("t"), "56");

    // run from inside a quest function only raises the request the running loop takes.
    EXPECT_EQ(traceOf("quest:push('C', nil, nil)\nquest:push('inner', nil, nil)\nquest:run()"), "inner:false;C;");

    // With only a name, push restores a backup instead of pushing a function, so it fails when no
    // backup has that name. The calls above pass nil arguments for this reason.
    EXPECT_TRUE(exec("ok = quest:push('x')")) << lastError;
    EXPECT_EQ(global("ok"), "false");
    EXPECT_TRUE(logged("Can't push quest stack function [x]: backup functions repository lookup failed"));
}

} // namespace
} // namespace qm::test
