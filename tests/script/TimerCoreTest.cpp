/*
 * Drives timers by hand with fixed time steps and checks when handlers fire, when timers leave the
 * list and what the stream form restores. Lua handlers append "name:event" to a shared list, and
 * fired() returns that list joined by commas, so both count and order can be compared. In update()
 * with two numbers the first step moves the timers made by create(). Scripts pick an event by
 * number: 6 is the action and 15 the release. Nothing fires between updates except the release
 * handler that stop() calls.
 */
#include "ScriptFixture.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"

#include <bit>
#include <cmath>
#include <limits>

namespace qm::test {
namespace {

// The line break after the opening bracket counts as the first line of the script, which puts
// broken() on the tenth. The error test expects "timers:10", so adding or removing a line above
// broken() changes that text.
const char* const kHandlers = R"(
function system_reset() end
fired = {}
function note(timer, what) fired[#fired + 1] = timer.id .. ':' .. what end
function onAction(timer) note(timer, 'action') end
function onRelease(timer) note(timer, 'release') end
function selfDelete(timer) deleted = timersAPI:getGlobal():delete(timer.id); timer:stop() end
function firedText() return table.concat(fired, ',') end
function rearm(timer) note(timer, 'rearm'); timer:set(1) end
function broken(timer) error('handler broke') end
)";

// One timer record as the stream holds it, with every handler slot empty.
MemoryStream timerRecord(const std::string& name, double elapsed, double period, uint8_t loop, uint8_t inEvent)
{
    MemoryStream stream;
    StreamWriter w(stream);
    // Layout: u32 timer count, u16 name length, name, elapsed and period as 8 bytes each, three
    // flag bytes, then a u16 text length for each event slot. The doubles are written as raw bits,
    // so NaN and infinity arrive unchanged.
    w.u32(1).u16(uint16_t(name.size())).bytes(name.data(), int32_t(name.size()));
    w.u64(std::bit_cast<uint64_t>(elapsed)).u64(std::bit_cast<uint64_t>(period)).u8(loop).u8(inEvent).u8(0);
    for (int i = 0; i < S_EVENT_COUNT; ++i)
        w.u16(0);
    stream.setPosition(0);
    return stream;
}

class TimerCoreTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        ASSERT_TRUE(start({{"timers", kHandlers}})) << ::testing::PrintToString(logTexts());
    }
    TimerCore& core() { return timers.global(); }
    // The list is never emptied, so a later call also returns what fired before.
    std::string fired()
    {
        exec("text = firedText()");
        return global("text");
    }
};

TEST_F(TimerCoreTest, AOneShotFiresOnTheFourthHalfSecondAndIsReleasedInTheSameUpdate)
{
    ASSERT_TRUE(exec("t = timersAPI:getGlobal():create('once', 2.0)\n"
                     "t:setEvent(6, 'onAction'); t:setEvent(15, 'onRelease')"))
        << lastError;
    // Steps of 0.5 add up exactly in binary: 1.5 after three updates, and the fourth reaches 2.0
    // with no rounding in doubt.
    for (int i = 0; i < 3; ++i)
        core().update(0.5, 0.0);
    EXPECT_EQ(fired(), "");
    EXPECT_EQ(core().count(), 1u);
    core().update(0.5, 0.0);
    EXPECT_EQ(fired(), "once:action,once:release");
    EXPECT_EQ(core().count(), 0u);
}

TEST_F(TimerCoreTest, ALoopingTimerFiresOncePerWholePeriodAndKeepsTheRest)
{
    ASSERT_TRUE(exec("t = timersAPI:getGlobal():create('loop', 0.1); t.loop = true; t:setEvent(6, 'onAction')"));
    // 0.35 holds three whole periods of 0.1, so the handler runs three times in one update and
    // about 0.05 is left. 0.1 is not exact in binary, hence the tolerance below.
    core().update(0.35, 0.0);
    EXPECT_EQ(fired(), "loop:action,loop:action,loop:action");
    ASSERT_EQ(core().count(), 1u);
    EXPECT_NEAR(core().at(0)->elapsed(), 0.05, 1e-6);
}

TEST_F(TimerCoreTest, DeletingATimerInsideItsOwnHandlerIsRefusedButStopWorks)
{
    ASSERT_TRUE(exec("t = timersAPI:getGlobal():create('self', 1.0); t.loop = true\n"
                     "t:setEvent(6, 'selfDelete'); t:setEvent(15, 'onRelease')"));
    // The handler first tries to delete its own timer, which returns false while the handler is
    // running, and then calls stop(), which lets the update remove it. The timer loops, so without
    // stop() it would stay in the list.
    core().update(1.0, 0.0);
    EXPECT_EQ(global("deleted"), "false");
    EXPECT_TRUE(logged("Timer Core remove_element(): Timer 'self' CAN'T delete inside self event handler [selfDelete]"));
    // stop fired "onRelease" at once, and the removal fires it again.
    EXPECT_EQ(fired(), "self:release,self:release");
    EXPECT_EQ(core().count(), 0u);
}

TEST_F(TimerCoreTest, PeriodsBelowTheMinimumFireOnceInsteadOfLoopingForever)
{
    // The minimum is enforced on both ways in, create() and the period property. A period of 0
    // could otherwise be taken off elapsed forever without ending the loop.
    ASSERT_TRUE(exec("a = timersAPI:getGlobal():create('zero', 0); a:setEvent(6, 'onAction')\n"
                     "b = timersAPI:getGlobal():create('prop', 1); b.loop = true; b:setEvent(6, 'onAction'); b.period = 0"));
    EXPECT_TRUE(logged("Try to launch infinite timer loop [zero]"));
    EXPECT_TRUE(logged("Try to launch infinite timer loop [prop]"));
    // Even a step of zero fires them, since a refused period leaves the timer already due. Looping
    // is off by then, so both are released after one firing.
    core().update(0.0, 0.0);
    EXPECT_EQ(fired(), "zero:action,prop:action");
    EXPECT_EQ(core().count(), 0u);
}

TEST_F(TimerCoreTest, GameTimersFollowTheGameClockAndSystemTimersTheRealClock)
{
    ASSERT_TRUE(exec("g = timersAPI:getGlobal():create('game', 1); g:setEvent(6, 'onAction')\n"
                     "s = timersAPI:getGlobal():create_system('real', 1); s:setEvent(6, 'onAction')"));
    // Only the real clock gets a step, as when the game is paused. The game timer has the same
    // period but does not move.
    FrameTimeStep paused;
    paused.real.step = 1.0;
    core().update(paused);
    EXPECT_EQ(fired(), "real:action");
}

TEST_F(TimerCoreTest, ScriptLookupsAndEventSlotsReportTheirRefusals)
{
    // A taken slot keeps its first handler and the second call returns false. An empty handler
    // name is refused too, so slot 7 reads back as an empty string. timersAPI:get() asks for the
    // timers of a scene, and there is none here.
    ASSERT_TRUE(exec("c = timersAPI:getGlobal(); t = c:create('x', 1)\n"
                     "dup = c:create('x', 2); missing = c:get('y'); gone = c:delete('y')\n"
                     "first = t:setEvent(6, 'onAction'); second = t:setEvent(6, 'other'); empty = t:setEvent(7, '')\n"
                     "handler = t:getEvent(6) .. '|' .. t:getEvent(7); scene = timersAPI:get()\n"
                     "n = c:count(); class = c:classof() .. t:classof() .. timersAPI:classof()"))
        << lastError;
    EXPECT_EQ(global("dup"), "nil");
    EXPECT_EQ(global("missing"), "nil");
    EXPECT_EQ(global("gone"), "false");
    EXPECT_EQ(global("second"), "false");
    EXPECT_EQ(global("empty"), "false");
    EXPECT_EQ(global("handler"), "onAction|");
    EXPECT_EQ(global("scene"), "nil");
    EXPECT_EQ(global("n"), "1");
    EXPECT_EQ(global("class"), "TimerCoreTimerTimerCoreAPI");
    for (const char* message : {"Cannot create timer [x]. This identifier already in use", " Cannot find timer [y]",
                                " Cannot delete timer [y]. Timer with requested name not found",
                                "Can't set event Timer::[x].onAction = [other]: Already assigned to [onAction]",
                                "Can't set event Timer::[x].onActionOver to []",
                                "Can't get timers interface: Create scene first",
                                "Can't use scene timers: Create scene first"})
        EXPECT_TRUE(logged(message)) << message;
}

TEST_F(TimerCoreTest, ANullNameIsReportedByTheLookupAndGivesTheErrorTimer)
{
    // The caller gets a usable timer with an error name, not null. Two messages appear because the
    // name goes through the duplicate lookup before the creation itself refuses it.
    TimerItem* item = core().create(nullptr, 1.0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name(), "ERROR TIMER!!!");
    EXPECT_TRUE(logged("Can't find timer with NULL name."));
    EXPECT_TRUE(logged("Can't create timer with NULL name!!!"));
}

// With five timers a swap (first, fifth, third, fourth) differs from an ordered erase.
TEST_F(TimerCoreTest, RemovingMovesTheLastTimerIntoTheGap)
{
    for (const char* name : {"first", "second", "third", "fourth", "fifth"})
        core().create(name, 1.0);
    // The index counts from 0, so this removes "second". Code that removes while walking the list
    // must look at the same index again, because another timer now sits there.
    core().removeAt(1);
    ASSERT_EQ(core().count(), 4u);
    const char* const expected[] = {"first", "fifth", "third", "fourth"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(core().at(i)->name(), expected[i]) << i;
}

TEST_F(TimerCoreTest, PeriodsThatAreNotFiniteNumbersFireOnce)
{
    // 0/0 is NaN in Lua. Every ordered comparison with NaN is false, so a plain "below the
    // minimum" test would let it through. Both set() and the property have to catch it.
    ASSERT_TRUE(exec("a = timersAPI:getGlobal():create('nan', 1); a.loop = true; a:setEvent(6, 'onAction')\n"
                     "a:set(0/0)\n"
                     "b = timersAPI:getGlobal():create('prop', 1); b.loop = true; b:setEvent(6, 'onAction')\n"
                     "b.period = 0/0"))
        << lastError;
    EXPECT_TRUE(logged("Try to launch infinite timer loop [nan]"));
    EXPECT_TRUE(logged("Try to launch infinite timer loop [prop]"));
    for (int i = 0; i < 3; ++i)
        core().update(0.1, 0.0);
    EXPECT_EQ(fired(), "nan:action,prop:action");
    EXPECT_EQ(core().count(), 0u);
}

// A handler that puts elapsed back up would keep the firing loop going for ever; it
// stops writing after 50 firings so that a fault shows as a count, not a hang. The
// period comes off what the handler wrote, so the timer fires once per update.
TEST_F(TimerCoreTest, AHandlerThatRefillsElapsedFiresOncePerUpdate)
{
    ASSERT_TRUE(exec("refills = 0\n"
                     "function refill(timer) note(timer, 'refill'); refills = refills + 1\n"
                     "  if refills < 50 then timer.elapsed = timer.period end end\n"
                     "t = timersAPI:getGlobal():create('refill', 0.1); t.loop = true; t:setEvent(6, 'refill')"))
        << lastError;
    // Without the refill, 0.35 would fire three times. Here the handler sets elapsed to 0.1, one
    // period comes off that, and exactly 0.0 remains, so the loop ends after one firing.
    core().update(0.35, 0.0);
    EXPECT_EQ(global("refills"), "1");
    ASSERT_EQ(core().count(), 1u);
    EXPECT_DOUBLE_EQ(core().at(0)->elapsed(), 0.0);
    core().update(0.0, 0.0);
    EXPECT_EQ(global("refills"), "1");
    // Each step of 0.15 passes the period once, taking the count from 1 to 4.
    for (int i = 0; i < 3; ++i)
        core().update(0.15, 0.0);
    EXPECT_EQ(global("refills"), "4");
    EXPECT_EQ(core().count(), 1u);
}

TEST_F(TimerCoreTest, AnInfinitePeriodNeverFires)
{
    // Infinity is a valid period and gives no warning. The third timer is the hard case: with
    // elapsed set to infinity as well, a bare "elapsed >= period" would be true, yet it must not
    // fire.
    ASSERT_TRUE(exec("c = timersAPI:getGlobal()\n"
                     "a = c:create('made', math.huge); a:setEvent(6, 'onAction')\n"
                     "b = c:create('set', 1); b.loop = true; b:set(math.huge); b:setEvent(6, 'onAction')\n"
                     "p = c:create('prop', 1); p.period = math.huge; p.elapsed = math.huge; p:setEvent(6, 'onAction')"))
        << lastError;
    EXPECT_FALSE(loggedContaining("Try to launch infinite timer loop"));
    for (int i = 0; i < 3; ++i)
        core().update(1e6, 1e6);
    EXPECT_EQ(fired(), "");
    EXPECT_EQ(core().count(), 3u);
}

TEST_F(TimerCoreTest, LongNamesAreFoundByTheTextTheScriptGave)
{
    const std::string name(200, 'n');
    // The stored name is cut to 127 characters, but create, test, get and delete are all given the
    // full 200. Each must still match the timer, or the duplicate would be accepted and the
    // lookups would fail.
    ASSERT_TRUE(exec("c = timersAPI:getGlobal(); long = string.rep('n', 200)\n"
                     "t = c:create(long, 1); dup = c:create(long, 1)\n"
                     "found = c:test(long); same = c:get(long).id == t.id; gone = c:delete(long)"))
        << lastError;
    EXPECT_EQ(global("dup"), "nil");
    EXPECT_EQ(global("found"), "true");
    EXPECT_EQ(global("same"), "true");
    EXPECT_EQ(global("gone"), "true");
    // No update has run since the delete, and the timer is still in the list.
    EXPECT_EQ(core().count(), 1u);
    EXPECT_EQ(core().at(0)->name(), name.substr(0, 127));
}

TEST_F(TimerCoreTest, ALoopingTimerReArmedInItsHandlerWaitsOneWholePeriod)
{
    ASSERT_TRUE(exec("t = timersAPI:getGlobal():create('again', 1); t.loop = true; t:setEvent(6, 'rearm')")) << lastError;
    core().update(1.0, 0.0);
    // Setting the timer in its handler starts a fresh period. If the old period still came off
    // afterwards, elapsed would be 0 - 1 = -1 and the next firing would need two seconds.
    EXPECT_DOUBLE_EQ(core().at(0)->elapsed(), 0.0);
    core().update(1.0, 0.0);
    EXPECT_EQ(fired(), "again:rearm,again:rearm");
}

TEST_F(TimerCoreTest, AnErrorInAHandlerIsLoggedWithItsText)
{
    ASSERT_TRUE(exec("t = timersAPI:getGlobal():create('bad', 1); t:setEvent(6, 'broken')")) << lastError;
    core().update(1.0, 0.0);
    // The message names the handler and the timer, followed by the script position and the Lua
    // error text.
    EXPECT_TRUE(logged("Exception broken(Timer* [bad]): timers:10 > timers:10: handler broke"))
        << ::testing::PrintToString(logTexts());
}

// A timer saved from inside its handler must stay deletable after loading.
TEST_F(TimerCoreTest, ReadTimersAreOutsideTheirHandlers)
{
    // The last argument marks the record as saved while its handler ran. If that flag were
    // restored, remove() would be refused, as it is for a timer deleting itself.
    MemoryStream stream = timerRecord("saved", 0.0, 1.0, 1, 1);
    ASSERT_GT(core().read(stream), 0);
    ASSERT_EQ(core().count(), 1u);
    EXPECT_FALSE(core().at(0)->inEvent());
    EXPECT_TRUE(core().remove("saved"));
}

// Saved values pass the setters' rules: no firing loop can run forever.
TEST_F(TimerCoreTest, ReadPeriodsAndElapsedTimesFollowTheSettersRules)
{
    struct Case {
        double elapsed, period;
        uint8_t loop;
        double wantElapsed, wantPeriod;
        bool wantLoop;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A looping timer whose period is too small or NaN becomes a one-shot that is already due:
    // elapsed 2.0, period 1.0. An elapsed time of 1e300 is cut to one period, since taking 0.1 off
    // it would not change the double at all. A NaN elapsed becomes 0. The record with period -1.0
    // does not loop and keeps its values.
    const Case cases[] = {
        {0.0, 1e-300, 1, 2.0, 1.0, false},
        {1e300, 0.1, 1, 0.1, 0.1, true},
        {nan, 0.5, 1, 0.0, 0.5, true},
        {0.25, nan, 1, 2.0, 1.0, false},
        {3.0, -1.0, 0, 3.0, -1.0, false},
        {0.5, std::numeric_limits<double>::infinity(), 1, 0.5, std::numeric_limits<double>::infinity(), true},
    };
    for (const Case& c : cases) {
        MemoryStream stream = timerRecord("r", c.elapsed, c.period, c.loop, 0);
        ASSERT_GT(core().read(stream), 0);
        // The reference is used before the update below, which may release the timer.
        const TimerItem& t = *core().at(0);
        EXPECT_DOUBLE_EQ(t.elapsed(), c.wantElapsed) << c.elapsed << " " << c.period;
        EXPECT_DOUBLE_EQ(t.period(), c.wantPeriod) << c.elapsed << " " << c.period;
        EXPECT_EQ(t.loop(), c.wantLoop) << c.elapsed << " " << c.period;
        core().update(0.05, 0.0); // ends
        // Empties the core, so that at(0) in the next case is the timer just read.
        core().deleteAll();
    }
}

TEST_F(TimerCoreTest, TheStreamFormRoundTripsAndRefusesOverlongNames)
{
    TimerItem* a = core().create("alpha", 1.5);
    a->setLoop(true);
    a->setEvent(S_EVENT_ACTION, "onAction");
    core().createSystem("beta", 0.25)->setElapsed(0.125);
    MemoryStream stream;
    const int32_t written = core().write(stream);
    // 4 bytes of count, then per timer: 2 for the name length, the name, 19 for two doubles and
    // three flags, and 32 for the slot lengths. "alpha" adds 8 for the text "onAction". That is 4
    // + 66 + 57 = 127.
    EXPECT_EQ(written, 4 + (2 + 5 + 19 + 32 + 8) + (2 + 4 + 19 + 32));
    TimerCore copy(&host);
    stream.setPosition(0);
    EXPECT_EQ(copy.read(stream), written);
    ASSERT_EQ(copy.count(), 2u);
    EXPECT_TRUE(copy.at(0)->loop());
    EXPECT_EQ(copy.at(0)->events().get(S_EVENT_ACTION), "onAction");
    EXPECT_TRUE(copy.at(1)->system());
    EXPECT_DOUBLE_EQ(copy.at(1)->elapsed(), 0.125);
    // Timers still present when a TimerCore is destroyed are reported in the log, so the copy is
    // emptied here and again at the end.
    copy.deleteAll();

    // Byte 4 follows the u32 count and is the low byte of the length. 200 is more than the 127
    // characters a name keeps, and also more than the stream has left.
    stream.data()[4] = 200; // the first name's length
    stream.setPosition(0);
    EXPECT_EQ(copy.read(stream), -1);
    copy.deleteAll();
}

TEST_F(TimerCoreTest, TimersLeftAtDestructionAreListed)
{
    {
        // The inner block ends the life of this core before the log is checked, because the list
        // is written by its destructor. Each entry shows the index and the name.
        TimerCore scene(&host);
        scene.create("left", 1.0);
    }
    EXPECT_TRUE(logged("Found unreleased timers:"));
    EXPECT_TRUE(logged("\t0: [left]"));
}

} // namespace
} // namespace qm::test
