/*
 * Drives the message log from its static calls through to the bytes in its file. A call such as
 * Log::info stores a record in the current log, and the records wait in memory until an error, a
 * flush or a full log writes them out. The fixture makes a log current in a temporary folder, and
 * its lines() reads the file back without header and time stamps, so tests can compare file and
 * records. The current log, the flush switch and the store hook are shared by the whole program,
 * so a test that sets one must put it back. Other tests cover threads, limits, text formatting and
 * logging with no current log.
 */
#include "core/log/Log.h"
#include "core/log/LogFlushSwitch.h"
#include "core/log/LogPaths.h"
#include "core/log/LogStoreHook.h"
#include "core/stream/MemoryStream.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A log made current, writing to log\game.log in a temporary folder.
class LogTest : public ::testing::Test {
protected:
    // Also called directly by a test that needs a fresh log for each round.
    void SetUp() override
    {
        // The same file in its two spellings: the log is given the engine's form, and the tests
        // open the native one.
        enginePath = folder.engine("log\\game.log");
        nativePath = folder.native() + "/log/game.log";
        log = std::make_unique<Log>();
        // The source reads enginePath when it is asked, not now, and captures the fixture, which
        // must therefore outlive the log's use of it.
        log->setPathSource([this] { return enginePath; });
        log->setEnabled(true);
        Log::setCurrent(log.get());
    }
    // Runs before the fixture's members are destroyed, so the static calls no longer point at this
    // log once it is gone.
    void TearDown() override { Log::setCurrent(nullptr); }

    std::string fileText() const
    {
        // Binary mode keeps the \r\n pairs that the format checks rely on. A missing file gives an
        // empty text, which then fails the header check in lines().
        std::ifstream in(nativePath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string header() const { return "Source from [" + nativePath + "]\r\n\r\n\r\n"; }
    // The file's lines after the header, without their time stamps.
    std::vector<std::string> lines() const
    {
        std::string text = fileText();
        // rfind with position 0 can match only at the very start, so this asks whether the file
        // begins with the header.
        EXPECT_EQ(text.rfind(header(), 0), 0u);
        text.erase(0, header().size());
        // The pattern takes the one space after the time; the second space belongs to the line,
        // which is why the expected texts start with a space.
        static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d-\d\d-\d\d )");
        std::vector<std::string> out;
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find("\r\n", start);
            EXPECT_NE(end, std::string::npos);
            const std::string line = text.substr(start, end - start);
            EXPECT_TRUE(std::regex_search(line, stamp)) << line;
            out.push_back(std::regex_replace(line, stamp, ""));
            start = end + 2;
        }
        return out;
    }

    test::TempFolder folder;
    std::string enginePath;
    std::string nativePath;
    // Declared last and so destroyed first, while the folder and the path its source reads still
    // exist: the destructor may still flush.
    std::unique_ptr<Log> log;
};

TEST_F(LogTest, EveryCallHasItsChannelSeverityAndResult)
{
    // The lambdas capture nothing and so convert to plain function pointers. Those around a call
    // without a result return true, which tells them apart from the calls that answer false.
    struct Call { bool (*log)(); int32_t channel; int32_t severity; };
    const Call calls[] = {
        {[] { Log::info("m"); return true; }, LOG_GENERAL, LOG_INFORMATION},
        {[] { Log::warning("m"); return true; }, LOG_GENERAL, LOG_WARNING},
        {[] { Log::systemInfo("m"); return true; }, LOG_SYSTEM, LOG_INFORMATION},
        {[] { return Log::systemError("m"); }, LOG_SYSTEM, LOG_SYSTEM_ERROR},
        {[] { Log::resourceInfo("m"); return true; }, LOG_RESOURCE, LOG_INFORMATION},
        {[] { return Log::resourceError("m"); }, LOG_RESOURCE, LOG_SYSTEM_ERROR},
        {[] { return Log::error("m"); }, LOG_ERROR, LOG_SEVERITY_ERROR},
        {[] { return Log::scriptInfo("m"); }, LOG_SCRIPT, LOG_INFORMATION},
        {[] { return Log::scriptError("m"); }, LOG_SCRIPT, LOG_SEVERITY_ERROR},
        {[] { return Log::questInfo("m"); }, LOG_QUEST, LOG_INFORMATION},
        {[] { return Log::questError("m"); }, LOG_QUEST, LOG_SEVERITY_ERROR},
        {[] { return Log::dialogInfo("m"); }, LOG_DIALOG, LOG_INFORMATION},
        {[] { return Log::dialogError("m"); }, LOG_DIALOG, LOG_SEVERITY_ERROR},
        {[] { return Log::scriptPrint("m"); }, LOG_SCRIPT_PRINT, LOG_INFORMATION},
    };
    for (const Call& c : calls) {
        // Relies on the general, system and resource channels having the lowest numbers. In those
        // three only the system errors return a value.
        const bool returnsNothing = c.channel <= LOG_RESOURCE && c.severity != LOG_SYSTEM_ERROR;
        EXPECT_EQ(c.log(), returnsNothing); // the others answer false
        const LogRecord record = log->records().back();
        EXPECT_EQ(record.channel, c.channel);
        EXPECT_EQ(record.severity, c.severity);
        EXPECT_EQ(record.text, "m");
    }
}

TEST_F(LogTest, HeaderAndLineFormat)
{
    Log::systemError("sys %d", 1);
    Log::warning("careful");
    // An empty text is still stored, but the file shows a fixed replacement for it.
    Log::info("%s", "");
    // The error comes last because it is what writes the three waiting lines to the file.
    Log::error("failed [%s]", "x");
    EXPECT_EQ(lines(), (std::vector<std::string>{" SysError | sys 1", " Warning  | careful",
                                                 " Info     | INVALID MESSAGE (EXCEPTION)", " Error    | failed [x]"}));
}

// The engine keeps lower-cased drive-letter paths; the file shows where the files really are.
TEST_F(LogTest, FileNamesFilesByTheirNativePathsWhileRecordsKeepTheEngineForm)
{
    // The folder has to exist with its mixed-case name, since the lower-cased engine path does not
    // carry that spelling. The file x.pak is never created, and its name passes through as it is.
    fs::create_directories(folder.native() + "/Games/Quenmire Demo");
    const std::string engineFolder = folder.engine("games\\quenmire demo");
    const std::string nativeFolder = folder.native() + "/Games/Quenmire Demo";
    struct Case { std::string text; std::string shown; };
    const Case cases[] = {
        {"Load [" + engineFolder + "\\x.pak] done", "Load [" + nativeFolder + "/x.pak] done"},
        {"two [" + engineFolder + "] and \"" + engineFolder + "\"", "two [" + nativeFolder + "] and \"" + nativeFolder + "\""},
        {"at the end " + engineFolder, "at the end " + nativeFolder},
        {"not a path: abc:\\x, r:\\y, c:", "not a path: abc:\\x, r:\\y, c:"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nativePathsIn(c.text), c.shown) << c.text;

    // The path goes in as an argument and not as the format, so a percent sign in it could do no
    // harm.
    Log::error("%s", cases[0].text.c_str());
    EXPECT_EQ(log->records().back().text, cases[0].text);
    EXPECT_EQ(lines(), (std::vector<std::string>{" Error    | " + cases[0].shown}));
}

// Severity alone does not decide: systemError and scriptError leave the file unopened, and only
// Log::error writes what has gathered.
TEST_F(LogTest, FlushesOnlyAtErrorsAndExplicitFlushes)
{
    Log::info("one");
    Log::systemError("two");
    Log::scriptError("three");
    EXPECT_FALSE(fs::exists(nativePath));
    Log::error("four");
    EXPECT_EQ(lines().size(), 4u);
    Log::info("five");
    // Still four: an open file does not make an ordinary message go straight to disk.
    EXPECT_EQ(lines().size(), 4u);
    log->flush(true);
    EXPECT_EQ(lines().size(), 5u);
}

// A test's switch: once a forced flush has opened the file, each line is written when logged.
TEST_F(LogTest, FlushingEachRecordWritesEveryLineOnceTheFileIsOpen)
{
    setLogFlushEachRecord(true);
    Log::info("one");
    EXPECT_FALSE(fs::exists(nativePath)); // where the file goes is still the first flush's choice
    log->flush(true);
    Log::info("two");
    // The switch holds for the whole program, so a line from another thread is written at once
    // too; the join makes sure it is there before the file is read.
    std::thread([] { Log::warning("three"); }).join();
    EXPECT_EQ(lines(), (std::vector<std::string>{" Info     | one", " Info     | two", " Warning  | three"}));
    log->flush(true);
    EXPECT_EQ(lines().size(), 3u); // nothing written twice
    // Left on, the switch would break the tests that expect lines to wait for an error.
    setLogFlushEachRecord(false);
}

TEST_F(LogTest, MessagesWaitUntilEnabled)
{
    log->setEnabled(false);
    Log::info("early");
    // While the log is disabled even an error does not open the file, but its record is kept and
    // comes out in order later.
    Log::error("early error");
    EXPECT_FALSE(fs::exists(nativePath));
    log->setEnabled(true);
    Log::error("late");
    EXPECT_EQ(lines(), (std::vector<std::string>{" Info     | early", " Error    | early error", " Error    | late"}));
}

TEST_F(LogTest, EachRunStartsANewFile)
{
    fs::create_directories(folder.native() + "/log");
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the log opens the file. Being longer than the new log, it would leave a tail if it were
    // overwritten without being cut.
    std::ofstream(nativePath) << "the previous run's log, longer than this run's";
    Log::error("new");
    EXPECT_EQ(lines(), std::vector<std::string>{" Error    | new"});
}

TEST_F(LogTest, CloseDoesNotReopenTheFile)
{
    Log::error("before");
    log->close();
    // Closing also drops the records, so the destructor's flush has nothing old to write a second
    // time.
    EXPECT_EQ(log->recordCount(), 0u);
    Log::error("after close");
    EXPECT_EQ(lines(), std::vector<std::string>{" Error    | before"});
    log.reset(); // the destructor flushes and closes again
    EXPECT_EQ(lines(), std::vector<std::string>{" Error    | before"});
}

TEST_F(LogTest, ClearWritesThenStartsOver)
{
    Log::info("kept");
    // The records are gone after this, so the line "kept" can reach the file only if clear writes
    // it first.
    log->clear();
    EXPECT_EQ(log->recordCount(), 0u);
    Log::error("next");
    EXPECT_EQ(lines(), (std::vector<std::string>{" Info     | kept", " Error    | next"}));
}

TEST_F(LogTest, LongMessagesAreCut)
{
    const std::string huge(40000, 'h');
    Log::error("%s", huge.c_str());
    ASSERT_EQ(log->records().back().text.size(), size_t(Log::kMessageSize - 1));
    const std::string text = fileText();
    // The stamp and severity share the line's limit with the text, so the file holds less of the
    // message than the record does. The cut still leaves room for the \r\n.
    EXPECT_EQ(text.size(), header().size() + Log::kLineSize - 1);
    EXPECT_EQ(text.substr(text.size() - 3), "h\r\n");
}

TEST_F(LogTest, UnwritableFolderKeepsRunning)
{
    std::ofstream(folder.native() + "/log") << "a file where the folder should be";
    // The log folder cannot be created over a file of that name. The caller sees the usual false,
    // the records stay in memory and no output stream is kept.
    EXPECT_FALSE(Log::error("lost"));
    Log::error("lost too");
    EXPECT_EQ(log->recordCount(), 2u);
    EXPECT_EQ(log->output(0), nullptr);
}

TEST_F(LogTest, SecondThreadLogsSafely)
{
    constexpr int kEach = 500;
    std::thread sound([] {
        for (int i = 0; i < kEach; ++i)
            Log::systemError("sound %d", i);
    });
    for (int i = 0; i < kEach; ++i) {
        Log::info("main %d", i);
        // True for i = 0, 50 and so on to 450, so ten errors flush the log while the other thread
        // is adding to it.
        if (i % 50 == 0)
            Log::error("main error %d", i);
    }
    sound.join();
    log->flush(true);
    // 500 lines from each thread plus the ten errors make 1010, in memory and in the file alike.
    EXPECT_EQ(log->recordCount(), size_t(2 * kEach + kEach / 50));
    EXPECT_EQ(lines().size(), size_t(2 * kEach + kEach / 50));
}

// A bounded log keeps only the newest records in memory, but every record reaches the file,
// whether or not the file was open when the oldest were dropped.
TEST_F(LogTest, ABoundedLogDropsRecordsOnlyOnceTheyAreInTheFile)
{
    for (const bool openFirst : {true, false}) {
        SCOPED_TRACE(openFirst ? "file open" : "file not yet open");
        // Replaces the log of the previous round. A new log starts its file afresh, so the second
        // round does not find the first round's lines in it.
        SetUp();
        log->limitRecords(8);
        if (openFirst)
            Log::error("start");
        for (int i = 0; i < 100; ++i)
            Log::info("line %d", i);
        // A bound and not an exact count, since the log may drop several records at once.
        EXPECT_LE(log->recordCount(), 8u);
        EXPECT_EQ(log->records().back().text, "line 99");
        log->flush(true);
        std::vector<std::string> expected;
        if (openFirst)
            expected.push_back(" Error    | start");
        for (int i = 0; i < 100; ++i)
            expected.push_back(" Info     | line " + std::to_string(i));
        // With only eight records left in memory, the final flush cannot supply the early lines;
        // they must have been written before they were dropped, even when that meant opening the
        // file.
        EXPECT_EQ(lines(), expected);
        log.reset();
    }
}

// Another thread fills the log between the start of this thread's add and its store: the
// records the add drops reach the file first, though the log was not full when it began.
TEST_F(LogTest, ALogAnotherThreadFillsDuringAnAddDropsNothingUnwritten)
{
    log->limitRecords(8);
    for (int i = 0; i < 7; ++i)
        Log::info("line %d", i);
    // The hook runs between the start of an add and its store. Seven records are waiting,
    // "streamed" becomes the eighth, and "last" then has to push one out. The text check keeps the
    // other thread's message from starting yet another thread, and the join can finish only if the
    // hook runs without the log's lock.
    setLogBeforeStoreHook([](const char* text) {
        if (std::string(text) == "last")
            std::thread([] { Log::info("streamed"); }).join();
    });
    Log::info("last");
    // The hook is program-wide and would otherwise run in later tests.
    setLogBeforeStoreHook({});
    EXPECT_LE(log->recordCount(), 8u);
    log->flush(true);
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i)
        expected.push_back(" Info     | line " + std::to_string(i));
    // "streamed" is stored first although the add of "last" began earlier: the order in the file
    // is that of storing.
    expected.insert(expected.end(), {" Info     | streamed", " Info     | last"});
    EXPECT_EQ(lines(), expected);
}

// Long texts count against the bound too: a script printing long lines keeps a few.
TEST_F(LogTest, ABoundedLogCountsTheBytesOfItsTexts)
{
    log->limitRecords(1000, 64 * 1024);
    const std::string text(Log::kMessageSize, 't');
    for (int i = 0; i < 100; ++i)
        Log::info("%d %s", i, text.c_str());
    // The count limit of 1000 would keep all 100 records, so only the limit of 65536 bytes can
    // bring them down to this.
    EXPECT_LE(log->recordCount(), 8u);
    EXPECT_EQ(log->records().back().text.substr(0, 3), "99 ");
}

TEST(LogFormat, FormattingIsBounded)
{
    char small[6] = "xxxxx";
    // Returns the length of the whole text, 8, although only five characters and the terminating
    // zero fit.
    EXPECT_EQ(formatString(small, sizeof small, "%s", "abcdefgh"), 8);
    EXPECT_STREQ(small, "abcde");
    // With no room at all the result is 0, not the length needed, and the buffer is left
    // untouched.
    EXPECT_EQ(formatString(small, 0, "%s", "z"), 0);
    EXPECT_STREQ(small, "abcde");
    EXPECT_EQ(formatText("%d-%s", 7, "x"), "7-x");

    MemoryStream stream;
    // Counts the bytes written, five here with \r\n; no terminating zero goes into the stream.
    EXPECT_EQ(streamPrintf(stream, "[%s]\r\n", "k"), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.data()), size_t(stream.size())), "[k]\r\n");
}

TEST(LogFormat, WithoutACurrentLogMessagesGoToTheQuietLog)
{
    Log::setCurrent(nullptr);
    // The quiet log outlives single tests and may already hold records, so the count is compared
    // with its earlier value.
    const size_t before = Log::current().recordCount();
    EXPECT_FALSE(Log::error("nobody listens"));
    EXPECT_EQ(Log::current().recordCount(), before + 1);
    EXPECT_EQ(Log::current().output(0), nullptr);

    // Nothing ever writes the quiet log out: it keeps only the latest records.
    for (int i = 0; i < 20000; ++i)
        Log::info("message %i", i);
    EXPECT_LE(Log::current().recordCount(), 4096u);
    EXPECT_EQ(Log::current().records().back().text, "message 19999");
}

TEST_F(LogTest, PathIsAskedWithoutTheLogsLock)
{
    // Kept outside the path source because the destructor of a future from std::async waits for
    // its task: inside, it would block the callback on a thread that may be waiting for the log's
    // lock.
    std::future<size_t> otherThread;
    bool answered = false;
    log->setPathSource([&] {
        // Another thread logging while the path is read must not wait for this one.
        otherThread = std::async(std::launch::async, [&] { return log->recordCount(); });
        // The time limit turns a deadlock into a failed test: if the lock were held here,
        // recordCount could not return until the callback had.
        answered = otherThread.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        return enginePath;
    });
    // Only stores the record; the flush below is what asks for the path.
    Log::info("first");
    log->flush(true);
    otherThread.wait();
    EXPECT_TRUE(answered);
    EXPECT_NE(fileText().find("first"), std::string::npos);
}

} // namespace
} // namespace qm
