// The engine's screen-action commands without a current scene: each refuses with its message.
#include "core/log/Log.h"
#include "engine/EngineCore.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm::test {
namespace {

// Calls six screen-action commands on an engine with no scene loaded, pairing each call with the
// log text it must leave behind, then checks that the three related queries answer null or an
// empty name without adding a log record.
TEST(EngineActionCommands, WithoutASceneEachCommandRefusesWithItsMessage)
{
    // Declared outside the engine's block, so the log outlives the engine, and the current pointer
    // is cleared before the log itself goes.
    Log log;
    Log::setCurrent(&log);
    {
        EngineCore engine;
        const struct {
            std::function<bool()> run;
            const char* message;
        } cases[] = {
            {[&] { return engine.setActionDraw(true); }, "Can't begin action draw: load scene first"},
            {[&] { return engine.endActionDraw(); }, "Can't finish action draw: load scene first"},
            {[&] { return engine.selectActionScreen("hall"); }, "Can't select actions screen: load scene first"},
            {[&] { return engine.setScreenCursor(3); }, "Can't set screen cursor: load scene first"},
            {[&] { return engine.showActionScreen(true); }, "Can't show actions screen: load scene first"},
            {[&] { return engine.onScreenSwitched(); }, "Invalid screen switch signal"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            EXPECT_FALSE(c.run());
            // Stops the test here when nothing was logged, since back() on an empty container is
            // undefined.
            ASSERT_FALSE(log.records().empty());
            EXPECT_EQ(log.records().back().text, c.message);
        }
        const size_t before = log.records().size();
        EXPECT_EQ(engine.currentScreenActions(), nullptr);
        EXPECT_EQ(engine.currentActionScreen(), nullptr);
        EXPECT_EQ(engine.currentScreenName(), "");
        EXPECT_EQ(log.records().size(), before);
    }
    Log::setCurrent(nullptr);
}

} // namespace
} // namespace qm::test
