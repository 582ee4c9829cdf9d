/*
 * Checks the guard that runs a callable, turns a processor fault or an escaping C++ exception into
 * a crash report in the log, and lets its caller go on. The fixture installs its own Log as the
 * current one and clears the process-wide crash-taken flag before and after each test, because a
 * crash left over from one test would change how the next is handled. The tests provoke a fault
 * inside guardedRun or guardedCall and then read the report back by line index through lines().
 * Cases that end the process run as death or exit tests, in a child process.
 */
#include "core/crash/GuardedCall.h"
#include "core/log/Log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {
namespace {

// Address 64 lies in the lowest page, which the system normally leaves unmapped; volatile keeps
// the compiler from dropping the store.
void writeToUnmappedPage()
{
    *reinterpret_cast<volatile int*>(uintptr_t(64)) = 1;
}

class GuardedCallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::resetCrashTakenForTests();
        Log::setCurrent(&log);
        CrashReport::setExecutablePath([] { return std::string("c:\\games\\quenmire"); });
    }
    void TearDown() override
    {
        // The current log points at a member of this fixture, so it must be cleared before the
        // fixture is destroyed.
        Log::setCurrent(nullptr);
        os::resetCrashTakenForTests();
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        // A record without text still takes a place in the list, so the indices used by the tests
        // match the record order.
        for (const LogRecord& r : log.records())
            texts.push_back(r.hasText ? r.text : "<empty>");
        return texts;
    }

    Log log;
};

// Codes without a name fall back to eight upper-case hex digits, padded with zeros: 0x1A gives
// Exception[0000001A].
TEST(ExceptionName, NamesTheWindowsCodes)
{
    struct Case { uint32_t code; const char* name; };
    for (const Case c : {Case{0xC0000005, "Access violation"}, Case{0x80000003, "Breakpoint"},
                         Case{0xC0000094, "Int divide by zero"}, Case{0xC00000FD, "Stack overflow"},
                         Case{0xC0000093, "floating point"}, Case{0xE06D7363, "Exception[E06D7363]"},
                         Case{0x0000001A, "Exception[0000001A]"}})
        EXPECT_EQ(exceptionName(c.code), c.name);
}

TEST_F(GuardedCallTest, FirstFaultIsReportedOnceAndTheCallerGoesOn)
{
    int after = 0;
    EXPECT_FALSE(guardedRun("Exception at main loop", [&] {
        writeToUnmappedPage();
        after = 1;
    }));
    // The store faults before the assignment, and the guard abandons the rest of the body instead
    // of resuming it.
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(os::crashTaken());

    const std::vector<std::string> text = lines();
    // Six heading lines (0 to 5), nine registers (6 to 14), the "[esp]:" line (15) and sixteen
    // stack lines (16 to 31) make 32.
    ASSERT_EQ(text.size(), 6u + 9u + 1u + 16u);
    EXPECT_EQ(text[0], "<empty>");
    EXPECT_EQ(text[1], std::string(82, '-'));
    EXPECT_EQ(text[2], "Exception at main loop");
    EXPECT_EQ(text[3], "Executable: [/games/quenmire]"); // the real path, not the drive form
    EXPECT_EQ(text[4], "Invalid window time value"); // tests carry no build time
    EXPECT_EQ(text[5].rfind("Fatal exception: [Access violation] at ", 0), 0u) << text[5];
    const char* const names[] = {"edi", "esi", "ebx", "edx", "ecx", "eax", "ebp", "esp", "eflags"};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(text[6 + i].rfind(std::string(names[i]) + ": ", 0), 0u) << text[6 + i];
    // "edi: " takes five characters and the value sixteen, the width of a 64-bit number in hex
    // despite the 32-bit register name.
    EXPECT_EQ(text[6].size(), 5u + 16);
    EXPECT_EQ(text[15], "[esp]:");
    EXPECT_EQ(text[16].size(), 1u + 16 + 2 + 16);

    // The run goes on: a guarded call without a fault answers its result.
    EXPECT_EQ(guardedCall("Exception at game loop", [] { return 7; }, -1), 7);
}

TEST_F(GuardedCallTest, EscapingCppExceptionIsReportedWithItsCode)
{
    // The lambda just throws, so its result would be deduced as void; naming bool makes it agree
    // with the fallback value false.
    EXPECT_FALSE(guardedCall("Exception at game initialize", []() -> bool { throw std::runtime_error("x"); }, false));
    const std::vector<std::string> text = lines();
    ASSERT_GE(text.size(), 6u);
    EXPECT_EQ(text[5], "Fatal exception: [Exception[E06D7363]] at 0");
    EXPECT_EQ(text.size(), 6u) << "no registers or stack words without a processor context";
}

TEST_F(GuardedCallTest, InnermostFrameTakesTheCrashAndLaterOnesPassOn)
{
    bool outerFinished = false;
    EXPECT_TRUE(guardedRun("outer", [&] {
        // The ud2 instruction raises an illegal instruction fault. The inner guard takes it and
        // answers false, so the outer body runs to its end and the outer guard answers true.
        EXPECT_FALSE(guardedRun("inner", [] { asm volatile("ud2"); }));
        outerFinished = true;
    }));
    EXPECT_TRUE(outerFinished);
    EXPECT_EQ(lines()[2], "inner");
    EXPECT_EQ(lines()[5].rfind("Fatal exception: [Illegal instruction]", 0), 0u);

    // Only the first crash is taken: a later exception goes on unwinding, untouched.
    const size_t count = log.recordCount();
    EXPECT_THROW(guardedRun("again", [] { throw std::logic_error("y"); }), std::logic_error);
    EXPECT_EQ(log.recordCount(), count);
}

TEST_F(GuardedCallTest, SecondFaultIsPassedToTheSystem)
{
    // The threadsafe style starts the test binary afresh for the child instead of continuing from
    // a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler that was there before takes it: the system's, or the sanitizer's.
    EXPECT_DEATH(
        {
            guardedRun("first", writeToUnmappedPage);
            guardedRun("second", writeToUnmappedPage);
        },
        "");
}

TEST_F(GuardedCallTest, FaultSignalSentByAProcessIsNotResumed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(guardedRun("sent", [] { std::raise(SIGSEGV); }), "");
    // The crash happened in the child process, so the flag in this one is still clear.
    EXPECT_FALSE(os::crashTaken());
}

// The engine object is a static: it clears the executable path from its destructor,
// after the statics made during the run are gone.
TEST(CrashReportAtExit, ExecutablePathClearedAfterStaticsAreDestroyed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Statics are destroyed in reverse order of construction. This one is built before the path is
    // set, so it outlives any static first made during that call, and its destructor runs after
    // theirs.
    struct ClearsAtExit {
        ~ClearsAtExit() { CrashReport::setExecutablePath({}); }
    };
    EXPECT_EXIT(
        {
            static ClearsAtExit clears;
            const std::string longPath(200, 'x'); // held outside the function object
            CrashReport::setExecutablePath([longPath] { return longPath; });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace qm
