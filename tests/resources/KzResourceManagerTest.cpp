/*
 * Checks the life of records in KzResourceManager: creating them by name, allocating those that
 * are referenced, and dropping them again by a timed sweep, by an explicit release or when the
 * manager is destroyed. References and holds on a record decide what may be dropped, and the tests
 * read the outcome from the entry's flags, the log and the progress in session.reports. The sweep
 * tests use headers loaded from memory, the others use the kinds defined by TestResource.
 */
#include "resources/manager/KzResourceManager.h"

#include "TestResource.h"

namespace qm::test {
namespace {

using StagedManager = KzResourceManager<TestResource, 2, 8>;
using PlainManager = KzResourceManager<TestResource, 17, 17>;

// A kind without header files: headers come from streams the test gives.
constexpr ResourceKind kMemoryKind = {"MemoryManager", "TestResource", 17, 17, false, "memory data", "memory", "", "",
    "", "", "Memory database", ""};

class KzResourceManagerTest : public ResourceFixture {
protected:
    static FrameTimeStep realStep(double seconds)
    {
        FrameTimeStep step;
        step.real.step = seconds;
        step.game.step = 100.0; // only the real step counts
        return step;
    }

    // A manager of count records, each with a header loaded from memory.
    std::unique_ptr<PlainManager> loadedManager(int count)
    {
        auto manager = std::make_unique<PlainManager>(kMemoryKind, context);
        for (int i = 0; i < count; ++i) {
            MemoryStream header;
            // One byte is enough for a header. The stream must be rewound after the write, or
            // loadHeader would start at its end.
            header.write("h", 1);
            header.setPosition(0);
            // Counting from 1000 keeps the names at four digits for up to 9000 records, so sorting
            // by name keeps the order of creation.
            manager->findOrCreate("r" + std::to_string(1000 + i)).entry().loadHeader(&header);
        }
        return manager;
    }

    // Looks at the flag of each record, since a sweep unloads headers but leaves the records in
    // the manager.
    static size_t loadedCount(PlainManager& manager)
    {
        size_t n = 0;
        for (size_t i = 0; i < manager.count(); ++i)
            n += manager.record(i).entry().has(ResourceEntryBase::HEADER_LOADED);
        return n;
    }
};

TEST_F(KzResourceManagerTest, RecordsAreSharedSortedAndCheckedOnce)
{
    PlainManager manager(TestResource::kKind, context);
    ResourceRecord<TestResource>& tree = manager.findOrCreate("tree");
    manager.findOrCreate("hero");
    ResourceRecord<TestResource>& ghost = manager.findOrCreate("Ghost");
    // The address must be the same after other records were added, because callers keep references
    // to records.
    EXPECT_EQ(&manager.findOrCreate("tree"), &tree);
    EXPECT_EQ(&manager.findOrCreate("Ghost"), &ghost);
    ASSERT_EQ(manager.count(), 3u);
    // Positions follow the names, not the order of creation, so "Ghost" comes first though it was
    // created last.
    EXPECT_STREQ(manager.record(0).name(), "Ghost");
    EXPECT_STREQ(manager.record(1).name(), "hero");
    EXPECT_STREQ(manager.record(2).name(), "tree");
    EXPECT_EQ(ghost.entry().flags(), uint32_t(ResourceEntryBase::UNAVAILABLE));
    EXPECT_FALSE(ghost.entry().loadHeader(nullptr));
    // One message for two lookups and an explicit loadHeader: once the entry is marked
    // unavailable, the file is not tried again.
    EXPECT_EQ(newTexts(), std::vector<std::string>{"Fail while create test data [Ghost]: Resource file [Ghost.tsth] not found"});

    const std::string longName(200, 'n');
    // Names are cut to 127 characters, so longer ones that agree up to there share a record.
    EXPECT_EQ(&manager.findOrCreate(longName), &manager.findOrCreate(longName.substr(0, 127)));
}

TEST_F(KzResourceManagerTest, SweepVisitsAQuarterOfTheRecordsPlusOneUpTo50)
{
    struct Case { int records; size_t visited; };
    // The division drops the remainder: 7 / 4 + 1 = 2 and 3 / 4 + 1 = 1. For 1000 records it gives
    // 251, which the limit brings down to 50.
    for (const Case c : {Case{7, 2}, Case{3, 1}, Case{1000, 50}}) {
        auto manager = loadedManager(c.records);
        manager->collectGarbage(realStep(0.6));
        EXPECT_EQ(loadedCount(*manager), size_t(c.records)) << "under a second";
        // The two steps add up to 1.2 seconds, so the sweep runs now.
        manager->collectGarbage(realStep(0.6));
        EXPECT_EQ(size_t(c.records) - loadedCount(*manager), c.visited) << c.records;
    }
}

TEST_F(KzResourceManagerTest, SweepKeepsTheTimeLeftOverOrDropsItAfterLongSteps)
{
    struct Case { double step; double left; };
    // A sweep takes one second off the time. 1.5 leaves 0.5 and 2.0 leaves 1.0, both kept, but the
    // 2.0 left from 3.0 is dropped. 0.5 starts no sweep and is kept whole.
    for (const Case c : {Case{3.0, 0.0}, Case{1.5, 0.5}, Case{2.0, 1.0}, Case{0.5, 0.5}}) {
        auto manager = loadedManager(2);
        manager->collectGarbage(realStep(c.step));
        EXPECT_DOUBLE_EQ(manager->sweepTime(), c.left) << c.step;
        // Two records give 2 / 4 + 1 = 1 visit, and a longer step still makes one sweep per call.
        EXPECT_EQ(loadedCount(*manager), c.step >= 1.0 ? 1u : 2u) << c.step;
    }
}

// A held record (a hidden sprite's model) is spared like a referenced one until its holder goes.
TEST_F(KzResourceManagerTest, SweepSparesReferencedAndHeldRecordsAndWraps)
{
    auto manager = loadedManager(4);
    TestUser user("user");
    manager->record(1).pushReference(user);
    manager->record(2).hold();
    // Four records give 4 / 4 + 1 = 2 visits a second, so four seconds go round the list twice.
    // Records 0 and 3 are unloaded, 1 and 2 stay.
    for (int second = 0; second < 4; ++second)
        manager->collectGarbage(realStep(1.0));
    EXPECT_EQ(loadedCount(*manager), 2u);
    EXPECT_TRUE(manager->record(1).entry().has(ResourceEntryBase::HEADER_LOADED));
    EXPECT_TRUE(manager->record(2).entry().has(ResourceEntryBase::HEADER_LOADED));
    manager->record(1).popReference(user);
    manager->record(2).unhold();
    for (int second = 0; second < 4; ++second)
        manager->collectGarbage(realStep(1.0));
    EXPECT_EQ(loadedCount(*manager), 0u);
}

TEST_F(KzResourceManagerTest, AllocatesReferencedRecordsWithProgress)
{
    StagedManager manager(TestResource::kKind, context);
    TestUser a("a"), b("b"), c("c");
    manager.findOrCreate("hero").pushReference(a);
    manager.findOrCreate("noalloc").pushReference(b);
    manager.findOrCreate("tree");
    // Drops the messages from creating the records, so only those of the allocation are compared.
    forgetTexts();
    // One failed record makes the result false, but "hero" is allocated all the same.
    EXPECT_FALSE(manager.allocateReferenced());
    EXPECT_FALSE(manager.allAllocated());
    EXPECT_EQ(newTexts(), (std::vector<std::string>{"Can't allocate test data [noalloc]: Allocation failed",
        "Can't allocate test data resource [noalloc]"}));
    // The 8 is the manager's second template argument, followed by the share done. Two records are
    // referenced, so one step is 0.50; "tree" is not counted.
    EXPECT_EQ(session.reports, (std::vector<std::string>{"8:0.00", "8:0.50", "8:1.00"}));
    // 0x0002 is the loaded header, and 0x0100 is the bit that deallocation takes away again.
    EXPECT_EQ(manager.findOrCreate("hero").entry().flags(), 0x0102u);
    EXPECT_EQ(manager.findOrCreate("tree").entry().flags(), 0u) << "unreferenced records wait";

    manager.findOrCreate("noalloc").popReference(b);
    session.reports.clear();
    EXPECT_TRUE(manager.allocateReferenced());
    EXPECT_TRUE(manager.allAllocated());
    // "hero" is allocated already and there is nothing left to do, so just the closing report
    // comes.
    EXPECT_EQ(session.reports, std::vector<std::string>{"8:1.00"});

    manager.findOrCreate("hero").popReference(a);
    manager.findOrCreate("hero").hold();
    manager.releaseUnreferenced();
    EXPECT_EQ(manager.findOrCreate("hero").entry().flags(), 0x0102u) << "held";
    manager.findOrCreate("hero").unhold();
    session.reports.clear();
    manager.releaseUnreferenced();
    EXPECT_FALSE(manager.allAllocated());
    // Releasing an allocated record that is neither referenced nor held clears its header flag
    // too.
    EXPECT_EQ(manager.findOrCreate("hero").entry().flags(), 0u);
    // Releasing reports under the first template argument, 2, where allocating used 8.
    EXPECT_EQ(session.reports, (std::vector<std::string>{"2:0.00", "2:1.00"}));
}

TEST_F(KzResourceManagerTest, ManagersWithoutStagesOnlyRedraw)
{
    PlainManager manager(TestResource::kHeaderOnlyKind, context);
    TestUser a("a"), b("b");
    manager.findOrCreate("hero").pushReference(a);
    manager.findOrCreate("tree").pushReference(b);
    ASSERT_TRUE(manager.allocateReferenced());
    // With 17 for both stages there is no share to show: one report of 0.00 comes for each of the
    // two records.
    EXPECT_EQ(session.reports, std::vector<std::string>(2, "16:0.00"));

    session.reports.clear();
    // Works on referenced records too. Unlike a release it leaves the headers loaded, so the flags
    // fall back to 0x0002 and not to 0.
    manager.deallocateAll();
    EXPECT_EQ(session.reports, std::vector<std::string>(2, "16:0.00"));
    EXPECT_EQ(manager.findOrCreate("hero").entry().flags(), 0x0002u) << "headers stay";
    EXPECT_FALSE(manager.allAllocated());

    manager.findOrCreate("hero").popReference(a);
    manager.findOrCreate("tree").popReference(b);
    manager.allocateReferenced();
    session.reports.clear();
    manager.releaseUnreferenced();
    EXPECT_TRUE(session.reports.empty()) << "nothing allocated, nothing released";
    // Unreferenced now, yet the header stays, because the release passes over records that are not
    // allocated.
    EXPECT_EQ(manager.findOrCreate("hero").entry().flags(), 0x0002u);
}

TEST_F(KzResourceManagerTest, UnavailableReferencedRecordFailsTheAllocation)
{
    class NotReady : public PlainManager {
    public:
        using PlainManager::PlainManager;
        bool isReady() override { return false; }
    };
    NotReady manager(TestResource::kKind, context);
    TestUser a("a");
    EXPECT_TRUE(manager.findOrCreate("hero").pushReference(a));
    // "hero" is referenced and its header is there, so the refusal comes from isReady alone.
    EXPECT_FALSE(manager.allocateReferenced()) << "not ready";
    manager.findOrCreate("ghost").entry().setFlags(ResourceEntryBase::ACCEPTED_UNAVAILABLE);
    TestUser b("b");
    manager.findOrCreate("ghost").pushReference(b);
    // Removes what creating "ghost" logged, so the one message compared below comes from the
    // allocation.
    forgetTexts();
    EXPECT_FALSE(manager.allocateReferenced());
    EXPECT_EQ(newTexts(), std::vector<std::string>{"Can't allocate test data resource [ghost]"});
    // The users are destroyed before the manager, being declared after it, so their references
    // have to be taken back first.
    manager.findOrCreate("hero").popReference(a);
    manager.findOrCreate("ghost").popReference(b);
}

TEST_F(KzResourceManagerTest, ReleaseAllReleasesAndReportsLostReferences)
{
    // Declared outside the block so that it outlives the manager, whose report on destruction
    // still names it.
    TestUser a("a");
    {
        PlainManager manager(TestResource::kKind, context);
        manager.findOrCreate("hero").pushReference(a);
        manager.allocateReferenced();
        forgetTexts();
    }
    // The report lists the remaining references by position and user name.
    EXPECT_EQ(newTexts(), (std::vector<std::string>{"Resource test data [hero] has lost references to test(s):", " [0]->a"}));
    // The lost reference does not prevent the release: it is the last entry in the journal.
    EXPECT_EQ(TestResource::journal.back(), "release hero");
}

} // namespace
} // namespace qm::test
