/*
 * Takes a resource entry of the test kind through header load, data load, allocation and release,
 * and checks its flag word, the texts it logs and the journal that TestResource keeps. The entries
 * find their files in the packages built by the fixture, so the name picks the outcome: hero
 * works, while names such as bad or noalloc fail at one chosen step. The header has to be loaded
 * before the data, and allocation reads missing data by itself.
 */
#include "resources/manager/ResourceEntry.h"

#include "TestResource.h"

#include <atomic>
#include <future>
#include <thread>

namespace qm::test {
namespace {

using Entry = ResourceEntry<TestResource>;

class ResourceEntryTest : public ResourceFixture {
protected:
    // Runs f on an entry of name and answers the log texts it left; the entry is released after.
    template <typename F>
    std::vector<std::string> run(const char* name, F f)
    {
        Entry entry(TestResource::kKind, name, context);
        forgetTexts();
        f(entry);
        // Taken before the cleanup below, so nothing that the release logs can reach the answer.
        std::vector<std::string> texts = newTexts();
        entry.release();
        entry.clearFlags(~0u);
        return texts;
    }
};

TEST_F(ResourceEntryTest, StepsThroughItsFlags)
{
    Entry entry(TestResource::kKind, "hero", context);
    ASSERT_TRUE(entry.loadHeader(nullptr));
    // Bit 0x0002 stands for the loaded header, 0x0004 for data in RAM and 0x0100 for the
    // allocation, so the steps give 0x0002, 0x0006 and 0x0106.
    EXPECT_EQ(entry.flags(), 0x0002u);
    EXPECT_EQ(entry.data()->header, "hero");
    // The fixture set the world clock's frequency to 1 and its delta to 0.5; loading the header
    // has put both to zero.
    EXPECT_TRUE(worldClockRestarted());
    ASSERT_TRUE(entry.loadData());
    EXPECT_EQ(entry.flags(), 0x0006u);
    ASSERT_TRUE(entry.allocate(true));
    EXPECT_EQ(entry.flags(), 0x0106u);
    EXPECT_TRUE(entry.allocate(true)) << "already allocated";
    // Drops the data along with the allocation, so the next allocate has to read the data again.
    entry.deallocate();
    EXPECT_EQ(entry.flags(), 0x0002u);

    ASSERT_TRUE(entry.allocate(false)) << "loads the data, allocates and frees the data";
    EXPECT_EQ(entry.flags(), 0x0102u);
    entry.release();
    EXPECT_EQ(entry.flags(), 0u);
    EXPECT_EQ(entry.data(), nullptr);
    // The repeated allocate(true) left no line here, which shows that it returned without reaching
    // the resource.
    EXPECT_EQ(TestResource::journal, (std::vector<std::string>{"read hero", "allocate hero", "deallocate hero",
        "free hero", "read hero", "allocate hero", "free hero", "deallocate hero", "release hero"}));
    EXPECT_TRUE(newTexts().empty());
}

TEST_F(ResourceEntryTest, OrderErrorsAreReported)
{
    EXPECT_EQ(run("hero", [](Entry& e) { e.loadData(); }),
        std::vector<std::string>{"Can't load test data [hero] data resource: First load header"});
    EXPECT_EQ(run("hero", [](Entry& e) { e.loadHeader(nullptr), e.loadHeader(nullptr); }),
        std::vector<std::string>{"Can't twice load test data [hero] header resource: Already in RAM"});
    EXPECT_EQ(run("hero", [](Entry& e) { e.loadHeader(nullptr), e.loadData(), e.loadData(); }),
        std::vector<std::string>{"Can't twice load test data [hero] data resource: Already in RAM"});
}

TEST_F(ResourceEntryTest, FailedLoadsLeaveTheResourceUnavailable)
{
    struct Case {
        const char* name;
        // Whether the header loads, so that the failure comes from the data step.
        bool data;
        std::vector<std::string> texts;
    };
    // The resource none reports four bytes read yet sets no object, which counts as a failure.
    // tree has a header file but no .tstd, and ghost has neither.
    const Case cases[] = {
        {"bad", false, {"Fail read test data [bad] header"}},
        {"none", false, {"Fail while load test data [none] header"}},
        {"throw", false, {"Exception: Failed to load test data [throw] header", "Fail while load test data [throw] header"}},
        {"ghost", false, {"\t\tFailed load resource [ghost.tsth] with mask []: NOT FOUND",
                             "Can't load test data resource [ghost] header: header resource not found"}},
        {"badData", true, {"Fail read test data [badData] data"}},
        {"throwData", true,
            {"Exception: Failed to load test data [throwData] data", "Fail while load test data [throwData] data"}},
        {"tree", true, {"\t\tFailed load resource [tree.tstd] with mask []: NOT FOUND",
                           "Can't load test data resource [tree] data: resource not found"}},
    };
    for (const Case& c : cases) {
        const auto texts = run(c.name, [&](Entry& e) {
            const bool header = e.loadHeader(nullptr);
            EXPECT_EQ(header, c.data) << c.name;
            if (c.data) {
                EXPECT_FALSE(e.loadData()) << c.name;
            }
            EXPECT_TRUE(e.has(Entry::UNAVAILABLE)) << c.name;
            // Once UNAVAILABLE is set, each further step fails without a text, so texts holds the
            // first failure alone.
            EXPECT_FALSE(e.loadHeader(nullptr));
            EXPECT_FALSE(e.loadData());
            EXPECT_FALSE(e.allocate(true));
        });
        EXPECT_EQ(texts, c.texts) << c.name << ": later loads fail silently";
    }
}

TEST_F(ResourceEntryTest, FailedHeaderReadDropsWhatItBuilt)
{
    {
        Entry entry(TestResource::kKind, "bad", context);
        EXPECT_FALSE(entry.loadHeader(nullptr));
        // readHeader had stored an object before it answered -1; the entry released it again,
        // hence the one line in the journal.
        EXPECT_EQ(entry.data(), nullptr);
        EXPECT_EQ(entry.flags(), uint32_t(Entry::UNAVAILABLE));
        forgetTexts();
    }
    EXPECT_TRUE(newTexts().empty()) << "nothing is left for the destructor to report";
    EXPECT_EQ(TestResource::journal, std::vector<std::string>{"release bad"});
}

TEST_F(ResourceEntryTest, FailedAllocationIsReportedAndFreesTheData)
{
    const auto texts = run("noalloc", [](Entry& e) {
        ASSERT_TRUE(e.loadHeader(nullptr));
        EXPECT_FALSE(e.allocate(false));
        // Only the header bit is left: the data read for this call is gone, and the entry is not
        // marked UNAVAILABLE.
        EXPECT_EQ(e.flags(), 0x0002u);
    });
    EXPECT_EQ(texts, std::vector<std::string>{"Can't allocate test data [noalloc]: Allocation failed"});
}

TEST_F(ResourceEntryTest, HeaderFromAGivenStreamAndKindWithoutData)
{
    Entry entry(TestResource::kHeaderOnlyKind, "given", context);
    MemoryStream stream;
    stream.write("inline", 6);
    // Back to the start, as the header is read from the current position to the end.
    stream.setPosition(0);
    ASSERT_TRUE(entry.loadHeader(&stream));
    EXPECT_EQ(entry.data()->header, "inline");
    ASSERT_TRUE(entry.allocate(true));
    // The data bit is set although the kind has an empty data extension and nothing was read for
    // it.
    EXPECT_EQ(entry.flags(), 0x0106u);
    EXPECT_EQ(TestResource::journal, std::vector<std::string>{"allocate given"}) << "no data file is read";
    entry.release();
}

TEST_F(ResourceEntryTest, AllocationWaitsForTheLoaderLock)
{
    Entry entry(TestResource::kKind, "hero", context);
    ASSERT_TRUE(entry.loadHeader(nullptr));
    std::promise<void> held;
    std::atomic<bool> freed{false};
    std::thread loader([&] {
        std::lock_guard guard(session.lock);
        held.set_value();
        // A call that waited for the lock finds the flag set whatever the load; the pause only
        // gives a call that does not wait the time to show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Set while the guard still holds the lock, so whoever gets the lock next sees it.
        freed = true;
    });
    // Without this wait the allocation could run before the loader holds the lock, and the test
    // would prove nothing.
    held.get_future().wait();
    EXPECT_TRUE(entry.allocate(false));
    EXPECT_TRUE(freed);
    loader.join();
    // The thread is joined first, so its own hold cannot make try_lock fail. A successful try_lock
    // takes the lock and has to be undone.
    EXPECT_TRUE(session.lock.try_lock()) << "left after the allocation";
    session.lock.unlock();
    entry.release();
}

TEST_F(ResourceEntryTest, DestroyingAnUnreleasedEntryReportsEachStep)
{
    {
        // Destroyed with flags 0x0106 and its object still set, so the destructor finds the
        // allocation, the header, the data and the object to report.
        Entry entry(TestResource::kKind, "hero", context);
        entry.loadHeader(nullptr);
        ASSERT_TRUE(entry.allocate(true));
        forgetTexts();
        // error puts the kind and the name before the formatted text and answers false.
        EXPECT_FALSE(entry.error("code %i", 5));
    }
    EXPECT_EQ(newTexts(), (std::vector<std::string>{"test data[hero]: code 5", "~test data(hero): need deallocate resource",
        "~test data(hero): need release RAM header data", "~test data(hero): need release RAM data",
        "~test data(hero): need release resource data (Flags order logic failed)"}));
}

} // namespace
} // namespace qm::test
