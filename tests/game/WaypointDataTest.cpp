// Scene waypoint files: the ".wp" reader and writer, lookups by name and distance, the
// tool that makes them from text, and a scene's waypoint set over its record.
#include "SceneFixture.h"
#include "SceneTestBytes.h"
#include "SpoiledFloats.h"
#include "game/WaypointDataInstance.h"
#include "game/WaypointDataManager.h"
#include "game/WaypointSet.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qm {
namespace {

using test::Bytes;

constexpr uint32_t kMagic = KzPose::kMagic;

Bytes record(uint32_t type, std::string_view name, float x, float y = 0, float z = 0)
{
    // Holds the part shared by every kind. For a point this is the whole record; other kinds need
    // their own fields appended by the caller.
    Bytes b;
    b.u32(kMagic).u32(type).name8(name).identityPose(x, y, z);
    return b;
}

std::unique_ptr<KzPose> waypoint(uint32_t type, std::string name, Vector3 at)
{
    std::unique_ptr<KzPose> made = KzPose::create(type);
    made->name = std::move(name);
    made->pose.translation = at;
    return made;
}

bool has(const test::LogCapture& log, const std::string& text)
{
    // Compares whole messages, so a text that is merely contained in a longer line does not count.
    const std::vector<std::string> texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string textOf(const std::vector<std::unique_ptr<KzPose>>& waypoints)
{
    // The records follow each other with no count in front, so an empty list gives an empty text.
    MemoryStream text;
    for (const auto& w : waypoints)
        KzPose::writeText(text, *w);
    return std::string(reinterpret_cast<const char*>(text.data()), size_t(text.size()));
}

// The file's offsets: i32 count, then each record (magic, type, u8 name length + name,
// 48 pose bytes, the type part: a trigger's three size floats and its instance placeholder).
TEST(WaypointData, ReadsAndWritesTheFileFieldByField)
{
    Bytes file;
    file.i32(2).append(record(KzPose::TYPE_POINT, "door", 1, 2, 3));
    file.append(record(KzPose::TYPE_TRIGGER, "gate", 4)).f32(2).f32(1).f32(0.5f).u32(0); // size, instance placeholder
    MemoryStream in = file.stream();
    WaypointDataInstance data;
    // The reader answers the bytes it consumed, so equality with the file size shows that nothing
    // was left over or read twice.
    ASSERT_EQ(data.read(in), int32_t(file.data.size()));
    ASSERT_EQ(data.waypoints.size(), 2u);
    EXPECT_EQ(data.waypoints[0]->name, "door");
    EXPECT_EQ(data.waypoints[0]->pose.translation, (Vector3{1, 2, 3}));
    ASSERT_EQ(data.waypoints[1]->getType(), uint32_t(KzPose::TYPE_TRIGGER));
    EXPECT_EQ(static_cast<KzPose_Trigger&>(*data.waypoints[1]).size, (Vector3{2, 1, 0.5f}));

    // A stored instance placeholder names nothing once read.
    Bytes stale;
    // A handle written by an earlier run would name some unrelated object or none in this one, so
    // the reader has to replace 0x1234 with zero.
    stale.i32(1).append(record(KzPose::TYPE_TRIGGER, "gate", 4)).f32(1).f32(1).f32(1).u32(0x1234);
    MemoryStream staleIn = stale.stream();
    WaypointDataInstance placeholder;
    ASSERT_GT(placeholder.read(staleIn), 0);
    EXPECT_EQ(static_cast<KzPose_Trigger&>(*placeholder.waypoints[0]).handle, 0u);

    MemoryStream out;
    // Writing back gives identical bytes because "door" and "gate" were already in name order and
    // the placeholder was zero.
    ASSERT_EQ(data.write(out), int32_t(file.data.size()));
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), file.data);
}

TEST(WaypointData, RefusesCountsAndRecordsThatDoNotFit)
{
    const Bytes one = record(KzPose::TYPE_POINT, "a", 0);
    Bytes badMagic;
    // Everything but the magic is a valid point record, so the magic alone can cause the refusal.
    badMagic.i32(1).u32(0x12345678).u32(0).name8("a").identityPose();
    Bytes cut = Bytes().i32(1).append(one);
    // Four bytes less takes away the last float of the pose, while the count still promises a full
    // record.
    cut.data.resize(cut.data.size() - 4);
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"negative count", Bytes().i32(-1).append(one)},
        {"count beyond the bytes left", Bytes().i32(1000000).append(one)},
        {"count of two, one record", Bytes().i32(2).append(one)},
        {"record cut short", cut},
        {"wrong magic", badMagic},
        {"no count", Bytes().u8(1)},
    };
    // A refused file leaves no waypoints at all, even in the case of two promised records where
    // the first one reads well.
    for (const auto& [what, bytes] : cases) {
        MemoryStream in = bytes.stream();
        WaypointDataInstance data;
        EXPECT_LT(data.read(in), 0) << what;
        EXPECT_TRUE(data.waypoints.empty()) << what;
    }
}

// Each float of each record spoiled in turn: the file loads without that waypoint alone,
// which the log names.
TEST(WaypointData, ABadFloatLeavesOutItsWaypointAlone)
{
    // The marked bytes carry the offset and owner of each float along with the data, so the loops
    // below can spoil one value in the joined file and know which waypoint must go missing.
    test::MarkedBytes file;
    const std::vector<test::MarkedBytes> records = test::waypointRecords();
    file.bytes.i32(int32_t(records.size()));
    for (const test::MarkedBytes& r : records)
        file.append(r);
    for (const test::MarkedBytes::Field& field : file.floats) {
        for (float bad : test::kSpoilers) {
            const std::vector<uint8_t> bytes = test::spoiled(file.bytes.data, field.offset, bad);
            MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
            // A new capture for each round, so that a message from an earlier round cannot satisfy
            // the check.
            test::LogCapture log;
            WaypointDataInstance data;
            // The whole file is still consumed: the spoiled record is read to its end and dropped,
            // which keeps the reader in step for the records after it.
            ASSERT_EQ(data.read(in), int32_t(bytes.size())) << field.owner;
            EXPECT_EQ(data.waypoints.size(), records.size() - 1) << field.owner;
            EXPECT_EQ(data.find(field.owner), nullptr) << field.owner << " at " << field.offset;
            const std::vector<std::string> texts = log.texts();
            // Only the start and the end of the message are compared; the part between them may
            // differ from float to float.
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
                return t.starts_with("Waypoint [" + field.owner + "]: ") && t.ends_with(" out of range");
            })) << field.owner;
        }
    }
}

// Lookups search by name: a file out of order is put in order when read.
TEST(WaypointData, AFileOutOfOrderIsSortedWhenRead)
{
    Bytes file;
    // The x values 0, 1 and 2 mark the place in the file, so finding "alpha" with x 1 shows that
    // the pose moved together with its name.
    file.i32(3).append(record(0, "zeta", 0)).append(record(0, "alpha", 1)).append(record(0, "mid", 2));
    MemoryStream in = file.stream();
    WaypointDataInstance data;
    ASSERT_GT(data.read(in), 0);
    ASSERT_NE(data.find("alpha"), nullptr);
    EXPECT_EQ(data.find("alpha")->pose.translation.x, 1.0f);
    EXPECT_NE(data.find("zeta"), nullptr);
    // A beginning of a name is no match here, unlike in the nearest search, which takes a prefix.
    EXPECT_EQ(data.find("zet"), nullptr);
}

TEST(WaypointData, NearestPointsAndModelsByPrefixWithTiesToTheEarlierName)
{
    WaypointDataInstance data;
    // Inserted before "a", so the tie at distance 1 from the origin cannot be settled by order of
    // insertion.
    data.insertSorted(waypoint(KzPose::TYPE_POINT, "b", {1, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_POINT, "a", {-1, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_CAMERA, "cam0", {0, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_POINT, "ca", {5, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_MODEL, "cam", {9, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_TRIGGER, "bz", {0.1f, 0, 0}));
    struct Case {
        const char* prefix;
        Vector3 at;
        const char* nearest;
    };
    // For the prefix "ca", the point at 5 and the model at 9 compete: from 6 the distances are 1
    // and 3, from 8 they are 3 and 1. For "cam" from 5, the point "ca" lies on the spot but is
    // left out, so the model wins at distance 4.
    const Case cases[] = {
        {nullptr, {0, 0, 0}, "a"}, // equal distance: the earlier name; the camera on the spot never counts
        {"b", {0, 0, 0}, "b"},     // triggers never count
        {"cam", {5, 0, 0}, "cam"}, // "ca" does not begin with "cam"
        {"ca", {6, 0, 0}, "ca"},
        {"ca", {8, 0, 0}, "cam"},
        {"x", {0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        const KzPose* found = data.findNearest(c.prefix, c.at);
        // Null on either side becomes "(none)", so a missing result compares as text and a null
        // pointer is never made into a string.
        EXPECT_EQ(found ? found->name : std::string("(none)"), c.nearest ? c.nearest : "(none)")
            << (c.prefix ? c.prefix : "(none)");
    }
}

class WaypointTool : public ::testing::Test {
protected:
    test::LogCapture log;
    test::TempFolder folder;
};

// The tool reads the engine's text records, keeps the first of a repeated name and writes
// them sorted by name.
TEST_F(WaypointTool, MakesSortedFilesFromText)
{
    std::vector<std::unique_ptr<KzPose>> records;
    records.push_back(waypoint(KzPose::TYPE_POINT, "zeta", {1, 0, 0}));
    // The two records named "alpha" differ in kind and position, so the trigger with x 2 in the
    // result proves that the first was kept.
    records.push_back(waypoint(KzPose::TYPE_TRIGGER, "alpha", {2, 0, 0}));
    records.push_back(waypoint(KzPose::TYPE_POINT, "alpha", {3, 0, 0}));
    records.push_back(waypoint(KzPose::TYPE_CAMERA, "mid", {4, 0, 0}));
    test::writeText(folder, "room.txt", textOf(records));
    ASSERT_EQ(test::runTool(folder, "qm-mkdata", "wp room.txt room.wp"), 0) << test::readText(folder, "out.txt");

    const std::string bytes = test::readText(folder, "room.wp");
    // The stream is opened over the string's own memory, so the string has to stay alive and
    // unchanged while it is read.
    MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    WaypointDataInstance data;
    ASSERT_EQ(data.read(in), int32_t(bytes.size()));
    // Four records went in and the repeated name took one away.
    ASSERT_EQ(data.waypoints.size(), 3u);
    EXPECT_EQ(data.waypoints[0]->name, "alpha");
    EXPECT_EQ(data.waypoints[0]->getType(), uint32_t(KzPose::TYPE_TRIGGER));
    EXPECT_EQ(data.waypoints[0]->pose.translation.x, 2.0f);
    EXPECT_EQ(data.waypoints[1]->name, "mid");
    EXPECT_EQ(data.waypoints[2]->name, "zeta");

    // Lines ending in a bare line feed read the same.
    std::string unix = textOf(records);
    // Removes every carriage return, and the file made from the result must match the first one
    // byte for byte.
    for (size_t at = unix.find('\r'); at != std::string::npos; at = unix.find('\r'))
        unix.erase(at, 1);
    test::writeText(folder, "unix.txt", unix);
    ASSERT_EQ(test::runTool(folder, "qm-mkdata", "wp unix.txt unix.wp"), 0) << test::readText(folder, "out.txt");
    EXPECT_EQ(test::readText(folder, "unix.wp"), bytes);
}

// The program cannot save streams: the import fails at its last step and the destination is
// never created.
TEST_F(WaypointTool, ImportReadsTheTextButNeverWrites)
{
    // An empty text is a source that opens and holds no waypoints, so the import gets as far as
    // writing.
    test::writeText(folder, "room.txt", textOf({}));
    const std::string destination = folder.native("room.wp");
    EXPECT_FALSE(WaypointDataManager::importText(folder.native("room.txt"), destination));
    EXPECT_TRUE(has(log, "Stream save not possible in release exe"));
    EXPECT_TRUE(has(log, "Failed while write waypoints to file [" + destination + "]"));
    EXPECT_FALSE(std::filesystem::exists(destination));

    // A missing source fails earlier, at opening, and is reported with its own message.
    EXPECT_FALSE(WaypointDataManager::importText(folder.native("none.txt"), destination));
    EXPECT_TRUE(has(log, "Can't open waypoint source file [" + folder.native("none.txt") + "]"));
}

class WaypointSetTest : public test::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Has to be set before a test makes its scene, which reaches the waypoint files through
        // these parts.
        parts.waypointData = &waypoints;
    }
    void TearDown() override
    {
        // The data goes first, while the base fixture that owns the context used by the manager is
        // still up.
        waypoints.releaseAll();
        SceneFixture::TearDown();
    }
    std::vector<uint8_t> wpFile()
    {
        Bytes file;
        // The names are in order and the x values 0, 1 and 2 tell the points apart in the lookups.
        file.i32(3).append(record(KzPose::TYPE_POINT, "cam1", 0)).append(record(KzPose::TYPE_POINT, "door", 1));
        file.append(record(KzPose::TYPE_POINT, "pool", 2));
        return file.data;
    }

    WaypointDataManager waypoints{context};
};

TEST_F(WaypointSetTest, FindsByNameAndKindAndRefusesASecondPushOrInitialisation)
{
    ASSERT_TRUE(buildPackage({file(".wp", "town", wpFile())}));
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    SceneWaypointsPart& set = *scene->waypoints();
    Pose pose;
    Vector3 extents;
    // The third argument asks for a log line when nothing is found; passing false makes a miss
    // silent.
    ASSERT_TRUE(set.find(KzPose::TYPE_POINT, "door", true, pose, extents));
    EXPECT_EQ(pose.translation.x, 1.0f);
    EXPECT_FALSE(set.find(KzPose::TYPE_CAMERA, "door", false, pose, extents)); // the kind is checked

    // The kinds are plain numbers here, so the test also pins the values that the files store for
    // each type.
    const std::pair<uint32_t, const char*> kinds[] = {{0, "Point"}, {1, "Trigger"},  {2, "Model"}, {3, "Camera"},
                                                      {4, "Particle"}, {5, "Light"}, {6, "Volume"}};
    for (const auto& [kind, name] : kinds) {
        EXPECT_FALSE(set.find(kind, "nowhere", true, pose, extents));
        EXPECT_TRUE(logged(std::string("Can't find [") + name + "] with name [nowhere]")) << name;
    }

    // Pushing the scene pushes its waypoints too, which makes the direct push below the second
    // one. In the same way, making the scene has already initialised them.
    ASSERT_TRUE(scene->push());
    EXPECT_FALSE(set.push());
    EXPECT_TRUE(logged("Can't push waypoints data [town] twice"));
    EXPECT_FALSE(set.initialize());
    EXPECT_TRUE(logged("Can't allocate waypoints data: Already allocated"));
    EXPECT_TRUE(logged("Waypoints initialize: Can't load WP [town] data"));
    destroy(scene);
}

// The aim objects answer to their names before the waypoint data, as points; a named point is
// a point waypoint, else a model waypoint.
TEST_F(WaypointSetTest, TheSceneAnswersItsAimObjectsBeforeTheWaypointData)
{
    WaypointDataInstance data;
    // The file has its own "aimPoint" at x 7, so each lookup has a rival to pass over, even the
    // nearest search made from exactly that spot.
    data.insertSorted(waypoint(KzPose::TYPE_POINT, "aimPoint", {7, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_MODEL, "chest", {3, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_POINT, "door", {1, 0, 0}));
    data.insertSorted(waypoint(KzPose::TYPE_CAMERA, "eye", {0.5f, 0, 0}));
    MemoryStream wp;
    // Built with the writer, since the model and camera records carry fields of their own after
    // the pose.
    ASSERT_GT(data.write(wp), 0);
    ASSERT_TRUE(buildPackage({file(".wp", "town", std::vector<uint8_t>(wp.data(), wp.data() + wp.size()))}));
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->findWaypoint("aimPoint", true), scene->aimPoint());
    EXPECT_EQ(scene->findWaypoint("aimDirection", true), scene->aimDirection());
    EXPECT_EQ(scene->findWaypointOfKind(KzPose::TYPE_POINT, "aimPoint", true), scene->aimPoint());
    EXPECT_EQ(scene->findNearestWaypoint("aimPoint", Vector3{7, 0, 0}), scene->aimPoint());
    // Other kinds go to the data, where "aimPoint" is a point.
    EXPECT_EQ(scene->findWaypointOfKind(KzPose::TYPE_MODEL, "aimPoint", false), nullptr);

    const KzPose* door = scene->findWaypoint("door", true);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->pose.translation.x, 1.0f);
    // No point is called "chest", so the lookup goes on to the models and finds it there without
    // logging the missed point.
    const KzPose* chest = scene->findWaypoint("chest", true);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->getType(), uint32_t(KzPose::TYPE_MODEL));
    EXPECT_EQ(scene->findWaypoint("eye", false), nullptr); // a camera is no named point
    // Must come before the next lookup, which does log: up to here every miss was either asked for
    // silently or made good by the second kind.
    EXPECT_FALSE(loggedContaining("Can't find"));
    EXPECT_EQ(scene->findWaypoint("eye", true), nullptr);
    // Only the last kind tried reports the miss, so one failed lookup leaves one message and not
    // two.
    EXPECT_TRUE(logged("Can't find [Model] with name [eye]"));
    EXPECT_FALSE(logged("Can't find [Point] with name [eye]"));
    destroy(scene);
}

// A particle waypoint whose effect cannot be made leaves its waypoint without an instance;
// the waypoints still count as initialised, so their release runs.
TEST_F(WaypointSetTest, AParticleThatCannotBeMadeDoesNotFailTheWaypoints)
{
    Bytes fire;
    fire.u32(kMagic).u32(KzPose::TYPE_PARTICLE).name8("fire").identityPose();
    // After the pose a particle record holds a u32, three floats and the name of its effect, which
    // the package does not contain.
    fire.u32(0).f32(1).f32(1).f32(1).name8("no_such_effect");
    Bytes wp;
    wp.i32(2).append(fire).append(record(KzPose::TYPE_POINT, "spawn", 1));
    ASSERT_TRUE(buildPackage({file(".wp", "town", wp.data)}));
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(loggedContaining("Waypoints initialize"));
    EXPECT_FALSE(loggedContaining("Can't initialize waypoint"));
    const auto* placed =
        dynamic_cast<const KzPose_Particle*>(scene->findWaypointOfKind(KzPose::TYPE_PARTICLE, "fire", false));
    ASSERT_NE(placed, nullptr);
    // The waypoint itself is still found; a zero handle is how it shows that no instance was made.
    EXPECT_EQ(placed->handle, 0u);
    destroy(scene);
}

TEST_F(WaypointSetTest, AMissingFileLeavesTheSceneWithoutWaypoints)
{
    ASSERT_TRUE(buildPackage());
    Scene* scene = makeScene("town");
    // The scene is made all the same: missing waypoints are logged but do not stop it.
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(logged("Waypoints initialize: Can't load WP [town] data"));
    SceneWaypointsPart& set = *scene->waypoints();
    Pose pose;
    Vector3 extents;
    EXPECT_FALSE(set.find(KzPose::TYPE_POINT, "door", true, pose, extents));
    // The lookup was asked to log, yet names no missing point, because without data there was no
    // list to search.
    EXPECT_FALSE(loggedContaining("Can't find [Point]"));
    EXPECT_EQ(set.findNearest(nullptr, Vector3{}), nullptr);
    EXPECT_FALSE(set.push());
    EXPECT_TRUE(logged("Waypoints PUSH: Can't load WP [town] data"));
    destroy(scene);
}

// The frame's sweep keeps a scene's waypoints while the scene lives, pushed or popped, since
// they placed its objects; once the scene is gone the data is released.
TEST_F(WaypointSetTest, TheSweepReleasesTheWaypointsOfAGoneScene)
{
    ASSERT_TRUE(buildPackage({file(".wp", "town", wpFile())}));
    Scene* scene = makeScene("town");
    ASSERT_NE(scene, nullptr);
    // The entry is held by reference so that its flags can still be read after the scene is gone;
    // releasing the data clears the flag but leaves the entry in place.
    const ResourceEntry<WaypointDataInstance>& entry = waypoints.findOrCreate("town").entry();
    FrameTimeStep second;
    // Each sweep is told that a full second has passed.
    second.real.step = 1.0;
    ASSERT_TRUE(scene->push());
    waypoints.collectGarbage(second);
    EXPECT_TRUE(entry.has(ResourceEntryBase::HEADER_LOADED));
    ASSERT_TRUE(scene->pop());
    waypoints.collectGarbage(second);
    EXPECT_TRUE(entry.has(ResourceEntryBase::HEADER_LOADED)) << "the popped scene still lives";
    destroy(scene);
    // The same step released nothing twice before, so the destroyed scene is what makes the
    // difference.
    waypoints.collectGarbage(second);
    EXPECT_FALSE(entry.has(ResourceEntryBase::HEADER_LOADED));
}

} // namespace
} // namespace qm
