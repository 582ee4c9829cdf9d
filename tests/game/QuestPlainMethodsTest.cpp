// The methods every quest call runs are plain functions on "quest"; a second handle of the
// same interpreter ("bound") reaches the bound ones. On the same inputs both answer the same
// values, messages and errors.
#include "QuestFixture.h"

#include "script/ScriptBinding.h"
#include "script/ScriptErrorHandler.h"

#include <luabind/luabind.hpp>

#include <gtest/gtest.h>

namespace qm::test {
namespace {

class QuestPlainMethodsTest : public QuestFixture {
protected:
    void SetUp() override
    {
        QuestFixture::SetUp();
        ASSERT_TRUE(startWith({}, "function quest_again() n = (n or 0) + 1 r = q:run() end\n"));
        luabind::globals(host.state())["bound"] = ScriptRef<QuestLogic>(&logic);
    }

    // Runs the chunk as handlers run: the error handler puts the place of an error in front
    // of its message.
    bool execHandled(const std::string& chunk)
    {
        lua_State* L = host.state();
        const int top = lua_gettop(L);
        lua_pushcfunction(L, scriptErrorHandler);
        const bool ran = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=main") == 0 && lua_pcall(L, 0, 0, -2) == 0;
        lastError = ran || !lua_tostring(L, -1) ? "" : lua_tostring(L, -1);
        lua_settop(L, top);
        return ran;
    }

    // What a chunk does with "q" being one of the two: its answer, error, log and stack.
    struct Outcome {
        std::string answer, error, log;
        int32_t pending = 0;
        size_t calls = 0;
        bool operator==(const Outcome&) const = default;
    };
    Outcome outcome(const char* q, const std::string& chunk)
    {
        log.clear();
        Outcome o;
        if (!execHandled(std::string("q = ") + q + "\nanswer = nil\n" + chunk))
            o.error = lastError;
        o.answer = global("answer");
        for (const std::string& text : logTexts())
            o.log += text + "\n";
        o.pending = logic.stack.pending;
        o.calls = logic.stack.calls.size();
        return o;
    }
};

TEST_F(QuestPlainMethodsTest, PlainMethodsAnswerAsTheBoundOnes)
{
    const std::string nul("a\0b", 3);
    const struct {
        const char* chunk;
        bool running; // a run is in progress
        bool released;
    } cases[] = {
        {"answer = q:arg1() .. '|' .. q:arg2() .. '|' .. #q:arg3() .. '|' .. q:object()", false, false},
        {"answer = tostring(q:run())", false, false},
        {"answer = tostring(q:run())", true, false},
        {"n = 0 quest:push('again', '', '') answer = tostring(q:run()) .. n .. tostring(r)", false, false},
        {"answer = q.arg1()", false, false},
        {"answer = q:arg2(1)", false, false},
        {"answer = q.run(bound == q and quest or bound)", false, false},
        {"answer = q.object(42)", false, false},
        {"q.debug = true answer = tostring(q.debug) .. q:classof() q.debug = false", false, false},
        {"q.debug = {}", false, false},
        {"q.arg1 = function() return 'mine' end answer = q:arg1() q.arg1 = nil answer = answer .. q:arg1()", false,
         false},
        {"answer = tostring(q:arg1()) .. tostring(q:object()) .. tostring(q:run())", false, true},
    };
    for (const auto& c : cases) {
        Outcome sides[2];
        for (int side = 0; side < 2; ++side) {
            logic.stack.clear();
            logic.stack.pending = 0;
            logic.stack.flags = c.running ? QuestStack::kRunning : 0;
            logic.stack.current.call.args[0] = "first";
            logic.stack.current.call.args[1] = "";
            logic.stack.current.call.args[2] = nul;
            logic.stack.current.object = "door1";
            if (c.released)
                logic.releaseScriptHandle();
            sides[side] = outcome(side == 0 ? "quest" : "bound", c.chunk);
        }
        EXPECT_EQ(sides[0], sides[1]) << c.chunk << "\nplain: " << sides[0].answer << " / " << sides[0].error << " / "
                                      << sides[0].log << "\nbound: " << sides[1].answer << " / " << sides[1].error
                                      << " / " << sides[1].log;
        if (c.released)
            break; // the interpreter's handle is gone for good
    }
}

} // namespace
} // namespace qm::test
