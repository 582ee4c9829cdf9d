/*
 * Checks how the repository hands out ids, and how it saves, reloads and releases its objects. An
 * object registers itself with the current repository when constructed and gets its slot index
 * plus one as id; freed indices go on a stack that later objects draw from. A saved section holds
 * that stack, the slot count and one record per object. Reading it forces each stored id before
 * calling the creator, so that links, which are stored as ids, find their targets again. Tests
 * that make a second repository current must switch back before it is destroyed.
 */
#include "objects/ObjectRepository.h"

#include "TestObjects.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectHandle.h"

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace qm::test {
namespace {

using ObjectRepositoryTest = RepositoryTest;

TEST_F(ObjectRepositoryTest, ReusesTheMostRecentlyFreedSlot)
{
    auto a = std::make_unique<TestObject>(GO_MODEL, "A");
    auto b = std::make_unique<TestObject>(GO_MODEL, "B");
    auto c = std::make_unique<TestObject>(GO_MODEL, "C");
    EXPECT_EQ(a->id(), 1);
    EXPECT_EQ(b->id(), 2);
    EXPECT_EQ(c->id(), 3);
    a.reset();
    c.reset();
    // Indices, not ids: A left slot 0, then C left slot 2. The last entry goes out first, so D
    // gets id 3 and E id 1. With the stack empty, F opens a fourth slot.
    EXPECT_EQ(repository.freeIndices(), (IdList{0, 2}));
    TestObject d(GO_MODEL, "D");
    EXPECT_EQ(d.id(), 3);
    TestObject e(GO_MODEL, "E");
    EXPECT_EQ(e.id(), 1);
    TestObject f(GO_MODEL, "F");
    EXPECT_EQ(f.id(), 4);
    EXPECT_EQ(repository.slotCount(), 4);
}

TEST_F(ObjectRepositoryTest, ReleasingTwiceLeavesOneFreeEntry)
{
    TestObject a(GO_MODEL, "A");
    TestObject b(GO_MODEL, "B");
    repository.releaseId(a);
    EXPECT_EQ(a.id(), 0);
    repository.releaseId(a);
    // Empties slot 0 a second time through another object. A duplicate entry would later give the
    // same id to two live objects.
    repository.setForcedId(1);
    TestObject twin(GO_MODEL, "twin"); // forced into the freed slot
    repository.releaseId(twin);
    EXPECT_EQ(repository.freeIndices(), IdList{0});
}

TEST_F(ObjectRepositoryTest, ForcedIdsPlaceTheNextObjectOnly)
{
    TestObject a(GO_MODEL, "A");
    TestObject b(GO_MODEL, "B");
    repository.releaseId(b);
    repository.setForcedId(2);
    TestObject forced(GO_MODEL, "forced");
    EXPECT_EQ(forced.id(), 2);
    EXPECT_EQ(repository.find(2), &forced);
    EXPECT_EQ(repository.forcedId(), 0);

    // A forced id must name a slot that exists. There are two, so even 3, the next id in line,
    // leaves the object without an id, and nothing is logged.
    for (const int32_t out : {-1, 3, 1000}) {
        repository.setForcedId(out);
        TestObject none(GO_SOUND, "none");
        EXPECT_EQ(none.id(), 0) << out;
        EXPECT_EQ(repository.forcedId(), 0);
    }
    EXPECT_TRUE(log.texts().empty());
}

// Builds a scene holding models, a sound and a hole, saves it and clears the repository.
class SavedSection : public ObjectRepositoryTest {
protected:
    // Ids follow the order of creation: island 1, gone 2, hero 3, waves 4, lamp 5. Deleting gone
    // leaves index 1 on the free stack. The stream is rewound at the end so that a test can read
    // it at once.
    void SetUp() override
    {
        auto* scene = new TestObject(GO_SCENE, "island");
        auto* gone = new TestObject(GO_MODEL, "gone", 1);
        auto* hero = new TestObject(GO_MODEL, "hero", 1);
        auto* waves = new TestObject(GO_SOUND, "waves", 1, 2);
        auto* lamp = new TestObject(GO_LIGHT, "lamp", 1);
        delete gone;
        hero->state = 77;
        lamp->link().set("hand", hero, Pose{});
        waves->link().set(nullptr, scene, Pose{});
        ASSERT_GT(repository.write(saved), 0);
        // The other objects are not deleted here by hand; releaseAll disposes of them. The
        // repository is then empty, as the section needs every slot it names to be free.
        std::recursive_mutex soundLock;
        repository.releaseAll(soundLock);
        saved.setPosition(0);
    }

    MemoryStream saved;
    TestCreators creators;
    RecordingSession session;
};

TEST_F(SavedSection, RoundTripsIdsLinksAndTheFreeStack)
{
    ASSERT_EQ(repository.read(saved, creators, session), saved.size());
    // Records are grouped by kind and not sorted by id: the scene comes before its members, and
    // lamp (5) before waves (4).
    EXPECT_EQ(creators.calls, (std::vector<std::string>{"3 island 0 0", "1 hero 1 0", "9 lamp 1 0", "7 waves 1 2"}));
    EXPECT_EQ(session.reports, std::vector<std::string>(4, "16:0.00"));
    EXPECT_EQ(repository.slotCount(), 5);
    EXPECT_EQ(repository.freeIndices(), IdList{1});
    auto* hero = static_cast<TestObject*>(repository.find(3));
    auto* lamp = static_cast<TestObject*>(repository.find(5));
    auto* waves = static_cast<TestObject*>(repository.find(4));
    ASSERT_TRUE(hero && lamp && waves);
    EXPECT_STREQ(hero->name(), "hero");
    EXPECT_EQ(hero->state, 77u);
    EXPECT_EQ(resolveObjectHandle(lamp->link().target()), hero);
    EXPECT_EQ(lamp->link().bone(), "hand");
    EXPECT_EQ(resolveObjectHandle(waves->link().target()), repository.find(1));

    TestObject next(GO_MODEL, "next");
    EXPECT_EQ(next.id(), 2) << "the free stack came back";
    std::recursive_mutex soundLock;
    // next lives on the stack, so it gives its id back before releaseAll goes through the objects
    // still registered.
    repository.releaseId(next);
    repository.releaseAll(soundLock);
}

TEST_F(SavedSection, ReleaseAllLogsEveryObjectAndWaitsForTheSoundLock)
{
    ASSERT_GT(repository.read(saved, creators, session), 0);
    std::recursive_mutex soundLock;
    std::promise<void> held;
    std::atomic<bool> freed{false};
    std::thread streaming([&] {
        std::lock_guard guard(soundLock);
        // Lets the main thread go on only once the lock is held, so releaseAll is sure to meet a
        // locked mutex.
        held.set_value();
        // A call that waited for the lock finds the flag set whatever the load; the pause only
        // gives a call that does not wait the time to show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        freed = true;
    });
    held.get_future().wait();
    // Counts the texts logged so far, so that only those of releaseAll are compared. The number in
    // them is the slot index: waves has id 4 and is logged as [3].
    const size_t before = log.texts().size();
    repository.releaseAll(soundLock);
    EXPECT_TRUE(freed);
    streaming.join();
    const std::vector<std::string> texts = log.texts();
    // The write order backwards: the members before the scene they were made in.
    EXPECT_EQ(std::vector<std::string>(texts.begin() + long(before), texts.end()), (std::vector<std::string>{
        "Object repository release unreferenced game object [3] [sound] [waves]",
        "Object repository release unreferenced game object [4] [light] [lamp]",
        "Object repository release unreferenced game object [2] [model] [hero]",
        "Object repository release unreferenced game object [0] [scene] [island]",
    }));
    EXPECT_EQ(repository.slotCount(), 0);
    EXPECT_TRUE(repository.freeIndices().empty());
    EXPECT_TRUE(soundLock.try_lock());
    soundLock.unlock();
}

TEST_F(SavedSection, ReleaseMembersLeavesTheScenes)
{
    ASSERT_GT(repository.read(saved, creators, session), 0);
    std::recursive_mutex soundLock;
    repository.releaseMembers(soundLock);
    // Members go in reverse write order, waves, lamp, hero, so hero in slot 2 is the last one
    // logged.
    EXPECT_EQ(log.texts().back(), "Object repository release unreferenced game object [2] [model] [hero]");
    ASSERT_NE(repository.find(1), nullptr);
    for (const int32_t id : {3, 4, 5})
        EXPECT_EQ(repository.find(id), nullptr) << id;
    repository.releaseAll(soundLock);
    EXPECT_EQ(log.texts().back(), "Object repository release unreferenced game object [0] [scene] [island]");
}

// Overwrites the u32 at offset in the saved section.
void patch(MemoryStream& s, int32_t offset, uint32_t value)
{
    s.writeAt(offset, &value, 4);
}

TEST_F(SavedSection, RefusesBrokenSections)
{
    // Layout: free count 1, free index 1, slot count 5, then the scene's record at 12:
    // kind, parent, id, parameter, name length at 28, "island", state, link.
    struct Case {
        int32_t offset;
        uint32_t value;
        const char* message;
    };
    const char* broken = "Can't load object: save file data is broken";
    // Offsets follow from the four-byte fields: kind at 12, parent at 16, id at 20, parameter at
    // 24. In the last case the four objects and one free index account for five slots, so a count
    // of 6 leaves one unexplained.
    const Case cases[] = {
        {12, 8, " Invalid game object type. Load stream corrupted"},
        {12, 13, broken},
        {4, 5, broken},           // free index beyond the slots
        {8, 0x00ffffff, broken},  // more slots than the bytes allow
        {20, 2, broken},          // the id of a free slot
        {20, 9, broken},          // an id beyond the slots
        {0, 0x40000000, broken},  // a free count beyond the bytes
        {8, 6, broken},           // a slot neither an object nor free
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that one patch does not carry over into the next.
        MemoryStream copy;
        copy.write(saved.data(), saved.size());
        patch(copy, c.offset, c.value);
        copy.setPosition(0);
        ObjectRepository fresh;
        // Objects register with the current repository, so fresh has to be current before the
        // creators run.
        ObjectRepository::setCurrent(&fresh);
        EXPECT_LT(fresh.read(copy, creators, session), 0) << c.offset;
        EXPECT_EQ(log.texts().back(), c.message) << c.offset;
        std::recursive_mutex soundLock;
        // A section may be refused after some of its objects were made; they are released while
        // fresh still exists.
        fresh.releaseAll(soundLock);
    }
    // The last fresh is gone by now, so the current pointer must be set back to the fixture's
    // repository.
    ObjectRepository::setCurrent(&repository);
}

TEST_F(SavedSection, RefusesDuplicateFreeIndicesTakenSlotsAndLongNames)
{
    MemoryStream duplicate;
    // Two free entries, both index 1, in a section of three slots.
    StreamWriter(duplicate).u32(2).u32(1).u32(1).u32(3);
    duplicate.setPosition(0);
    EXPECT_LT(repository.read(duplicate, creators, session), 0);

    ASSERT_GT(repository.read(saved, creators, session), 0);
    saved.setPosition(0);
    EXPECT_LT(repository.read(saved, creators, session), 0) << "every slot is taken";
    EXPECT_EQ(repository.forcedId(), 0);

    MemoryStream longName;
    StreamWriter w(longName);
    // No free indices and one slot, then a scene with id 1 whose name length, a single byte, is
    // over the 127 characters an object keeps.
    w.u32(0).u32(1).u32(GO_SCENE).u32(0).u32(1).u32(0).u8(200);
    // The rest of the record is well formed, a zero state and an empty link of 4 + 48 + 2 bytes,
    // which leaves the name as the only reason to refuse it.
    w.bytes(std::string(200, 'n').data(), 200).u32(0).zeros(54);
    longName.setPosition(0);
    ObjectRepository fresh;
    EXPECT_LT(fresh.read(longName, creators, session), 0);
    EXPECT_EQ(fresh.find(1), nullptr);
    std::recursive_mutex soundLock;
    repository.releaseAll(soundLock);
}

TEST_F(SavedSection, FreeIndexNamingALiveObjectIsRefused)
{
    TestObject live(GO_MODEL, "live"); // id 1, slot 0
    MemoryStream section;
    StreamWriter(section).u32(1).u32(0).u32(1); // slot 0 free, one slot
    section.setPosition(0);
    // Accepting index 0 as free would give id 1 to the next object while live still has it.
    EXPECT_LT(repository.read(section, creators, session), 0);
    TestObject next(GO_MODEL, "next");
    EXPECT_NE(next.id(), live.id());
    EXPECT_EQ(repository.find(live.id()), &live);
}

TEST_F(SavedSection, ObjectThatDidNotTakeItsStoredIdIsRefused)
{
    // The helper uses up the forced id, so the scene is registered under an id other than its
    // stored 1. Links saved by id would then point at the wrong object.
    creators.helperFirst = true;
    EXPECT_LT(repository.read(saved, creators, session), 0);
    EXPECT_EQ(log.texts().back(), "Can't load object: save file data is broken");
    std::recursive_mutex soundLock;
    repository.releaseAll(soundLock);
}

TEST_F(SavedSection, FailedCreatorEndsTheReadAndSpendsTheForcedId)
{
    creators.fails = true;
    EXPECT_LT(repository.read(saved, creators, session), 0);
    EXPECT_EQ(repository.forcedId(), 0);
    TestObject next(GO_MODEL, "next");
    // The free stack, index 1, was restored before the creator failed, hence id 2. A forced id
    // still pending would have put this object at 1.
    EXPECT_EQ(next.id(), 2);
}

TEST_F(ObjectRepositoryTest, SectionOfFreeSlotsOnlyReadsBack)
{
    delete new TestObject(GO_MODEL, "a");
    MemoryStream saved;
    // Free count, one free index and the slot count, four bytes each, with no object records.
    ASSERT_EQ(repository.write(saved), 12);
    saved.setPosition(0);
    ObjectRepository fresh;
    TestCreators creators;
    RecordingSession session;
    EXPECT_EQ(fresh.read(saved, creators, session), 12);
    EXPECT_EQ(fresh.slotCount(), 1);
    EXPECT_EQ(fresh.freeIndices(), IdList{0});
}

TEST_F(ObjectRepositoryTest, ObjectOfNoKindIsReportedAndSkipped)
{
    TestObject odd(42, "odd");
    TestObject hero(GO_MODEL, "hero");
    MemoryStream saved;
    const int32_t written = repository.write(saved);
    EXPECT_EQ(written, saved.size());
    // Free count and slot count (8), four words and a length byte (17), "hero" (4), state (4) and
    // an empty link (54). The object of unknown kind adds nothing.
    EXPECT_EQ(written, 8 + 17 + 4 + 4 + 54);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Found broken object reference [1] (object type is invalid) [odd]"});
}

// Works without the fixture because the repository has to be destroyed inside the test.
TEST(ObjectRepositoryExit, ReportsObjectsLeftAndLetsThemDieLater)
{
    LogCapture log;
    auto repository = std::make_unique<ObjectRepository>();
    ObjectRepository::setCurrent(repository.get());
    auto late = std::make_unique<TestObject>(GO_MODEL, "late");
    repository.reset();
    // The object's destructor runs with its repository gone and must not try to give its id back.
    // The single text is the one from the repository's own end.
    late.reset();
    EXPECT_EQ(log.texts(), std::vector<std::string>{" Not all repository object released before exit. Call developers."});
}

} // namespace
} // namespace qm::test
