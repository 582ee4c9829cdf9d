/*
 * Checks that a float out of range costs a scene just the record that holds it, and that the log
 * names that record. The helpers build files whose floats are marked with their offset and owner,
 * so a test can overwrite one float at a time and know which name should vanish. In binary a
 * refused record is still read to its end, and loading goes on with the next one. In text the read
 * fails with -1 and the log gives the line number.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "SpoiledFloats.h"
#include "core/stream/MemoryStream.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLight.h"
#include "scene/waypoint/KzPose.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "scene/waypoint/KzPose_Volume.h"
#include "support/LogCapture.h"

namespace qm {
namespace {

using ::testing::HasSubstr;
using test::MarkedBytes;

// A scene with one object, one sprite, a point and a direct light and a waypoint of
// every kind; every float of theirs is marked with its record's name.
MarkedBytes sceneFile()
{
    MarkedBytes m;
    m.bytes.u32(KzSceneDataInstance::kMagic).name8("room");
    m.bytes.u32(1).name8("door").name8("door01");
    m.pose("door", 1, 0, 0);
    // The object's model property block sits inline after its pose; it has four empty light rule
    // names and no rules.
    m.bytes.u32(0x983FFA05).u32(1).name8("").name8("").name8("").name8("").u32(0);
    m.bytes.u32(1).name8("moon").name8("moon_sprite");
    m.pose("moon", 0, 9, 0);
    m.bytes.u32(2);
    m.append(test::pointLightRecord("torch")).append(test::directLightRecord("sun"));
    const std::vector<MarkedBytes> waypoints = test::waypointRecords();
    m.bytes.u32(uint32_t(waypoints.size()));
    for (const MarkedBytes& w : waypoints)
        m.append(w);
    m.bytes.u32(0).u32(0);
    return m;
}

// Gathers the names of the four record kinds in one set. Records sharing a name would merge into
// one entry, so names in the test file have to be distinct.
std::set<std::string> namesOf(const KzSceneDataInstance& scene)
{
    std::set<std::string> names;
    for (const auto& object : scene.objects)
        names.insert(object.name);
    for (const auto& sprite : scene.sprites)
        names.insert(sprite.name);
    for (const auto& light : scene.lights)
        names.insert(light->name);
    for (const auto& waypoint : scene.waypoints)
        names.insert(waypoint->name);
    return names;
}

std::unique_ptr<KzSceneDataInstance> readScene(const std::vector<uint8_t>& bytes, int32_t& result)
{
    MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    std::unique_ptr<KzSceneDataInstance> scene;
    result = KzSceneDataInstance::readFromStream("room", stream, scene);
    return scene;
}

bool loggedRefusal(const std::vector<std::string>& texts, const std::string& owner)
{
    // Both parts must occur in the same log line. The brackets keep a short name from matching
    // inside a longer one.
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
        return t.find("[" + owner + "]") != std::string::npos && t.find("out of range") != std::string::npos;
    });
}

// Each float of each record in turn is spoiled: the scene still loads, without that record
// alone, and the log names it.
TEST(SceneRecordBoundsTest, AnyBadFloatLeavesOutItsRecordAloneByName)
{
    const MarkedBytes file = sceneFile();
    int32_t result = 0;
    auto whole = readScene(file.bytes.data, result);
    ASSERT_EQ(result, int32_t(file.bytes.data.size()));
    const std::set<std::string> all = namesOf(*whole);
    // Door, moon, torch and sun make four; the other seven are waypoints. This guards against two
    // records sharing a name, which would spoil the comparison below.
    ASSERT_EQ(all.size(), 11u);
    for (const MarkedBytes::Field& field : file.floats) {
        ASSERT_EQ(all.count(field.owner), 1u) << field.owner;
        for (float bad : test::kSpoilers) {
            // A fresh capture for each spoiled value keeps a refusal logged earlier from
            // satisfying this check.
            test::LogCapture log;
            auto scene = readScene(test::spoiled(file.bytes.data, field.offset, bad), result);
            // The full size is still consumed, which shows that the reader stepped over the
            // refused record and kept its place in the file.
            ASSERT_EQ(result, int32_t(file.bytes.data.size())) << field.owner << " at " << field.offset;
            std::set<std::string> expected = all;
            expected.erase(field.owner);
            EXPECT_EQ(namesOf(*scene), expected) << field.owner << " at " << field.offset << " = " << bad;
            EXPECT_TRUE(loggedRefusal(log.texts(), field.owner)) << field.owner << " at " << field.offset;
        }
    }
}

// The light of the report: radius -5 or NaN, colour 1e30 or NaN, patched after the tool.
TEST(SceneRecordBoundsTest, OneBadLampLeavesTheRoomLoaded)
{
    const MarkedBytes lamp = test::pointLightRecord("lamp");
    // Relies on the layout of a point light record: the colour's red is its first float and the
    // radius its last.
    const size_t radius = lamp.floats.back().offset;
    const size_t red = lamp.floats.front().offset;
    const struct {
        size_t offset;
        float value;
        const char* message;
    } cases[] = {
        {radius, -5.0f, "Light [lamp]: radius out of range"},
        {radius, std::nanf(""), "Light [lamp]: radius out of range"},
        {red, 1e30f, "Light [lamp]: colour out of range"},
        {red, std::nanf(""), "Light [lamp]: colour out of range"},
    };
    for (const auto& c : cases) {
        MarkedBytes file;
        file.bytes.u32(KzSceneDataInstance::kMagic).name8("demo_room").u32(0).u32(0).u32(2);
        // The lamp's offsets count from its own start, so the position where it is appended is
        // added to them when the file is spoiled.
        const size_t at = file.bytes.data.size();
        // The torch follows the lamp, so finding it intact shows that the bad lamp was read to its
        // end.
        file.append(lamp).append(test::pointLightRecord("torch"));
        file.bytes.u32(0).u32(0).u32(0);
        test::LogCapture log;
        int32_t result = 0;
        auto scene = readScene(test::spoiled(file.bytes.data, at + c.offset, c.value), result);
        ASSERT_GT(result, 0) << c.message;
        ASSERT_EQ(scene->lights.size(), 1u);
        EXPECT_EQ(scene->lights[0]->name, "torch");
        EXPECT_THAT(log.texts(), testing::Contains(c.message));
    }
}

// Values at the bound load; just past it they are refused.
TEST(SceneRecordBoundsTest, WaypointValuesLoadUpToTheSceneBound)
{
    // The bound itself is allowed on both sides: 100000 and -100000 load, 100001 does not.
    for (const auto& [value, kept] : {std::pair{100000.0f, true}, {-100000.0f, true}, {100001.0f, false}}) {
        MarkedBytes trigger = test::waypointHead(1, "t");
        trigger.f32("t", {value, 1, 1}).bytes.u32(0);
        MemoryStream stream(static_cast<const void*>(trigger.bytes.data.data()), int32_t(trigger.bytes.data.size()));
        test::LogCapture log;
        std::unique_ptr<KzPose> waypoint;
        // The byte count is the same for a kept and a refused waypoint, so the null pointer is
        // what tells a caller of the refusal.
        EXPECT_EQ(KzPose::readBinary(stream, waypoint), int32_t(trigger.bytes.data.size()));
        EXPECT_EQ(waypoint != nullptr, kept) << value;
        if (!kept)
            EXPECT_THAT(log.texts(), testing::Contains("Waypoint [t]: size out of range"));
    }
}

// The text form: each float of each key line is spoiled in its hex; the record is refused
// with the key's line.
TEST(SceneRecordBoundsTest, TextRecordsRefuseABadFloatWithItsLine)
{
    for (const MarkedBytes& record : test::waypointRecords()) {
        MemoryStream binary(static_cast<const void*>(record.bytes.data.data()), int32_t(record.bytes.data.size()));
        std::unique_ptr<KzPose> waypoint;
        ASSERT_GT(KzPose::readBinary(binary, waypoint), 0);
        MemoryStream textStream;
        // The text comes from the writer itself, so the test follows the real layout of each
        // waypoint kind.
        ASSERT_GT(KzPose::writeText(textStream, *waypoint), 0);
        const std::string text(reinterpret_cast<const char*>(textStream.data()), size_t(textStream.size()));
        // Lines: two empty ones, type, id, pose, then the type keys.
        size_t lineStart = 0;
        // Lines are counted from 1 with the two empty ones included, which puts type on 3, id on 4
        // and pose on 5. The scan relies on the writer ending each line with "\r\n".
        for (int32_t line = 1; lineStart < text.size(); ++line) {
            const size_t lineEnd = text.find("\r\n", lineStart);
            const std::string key = text.substr(lineStart, text.find(' ', lineStart) - lineStart);
            // Only these keys are treated as holding floats; other lines are passed over but still
            // counted.
            const bool floats = key == "pose" || key == "size" || key == "limit" || key == "min_range" ||
                                key == "max_range" || key == "pose2" || key == "items";
            const size_t valueStart = lineStart + key.size() + 1;
            // A float is 8 hex digits with no gap before the next, so a value of three floats has
            // 24 digits and is spoiled at offsets 0, 8 and 16.
            for (size_t digit = valueStart; floats && digit + 8 <= lineEnd; digit += 8) {
                std::string bad = text;
                // The bytes 00 00 C0 7F read as 0x7FC00000. Replacing 8 digits with 8 keeps the
                // length and the line breaks as they were.
                bad.replace(digit, 8, "0000C07F"); // a NaN, little-endian
                MemoryStream stream(static_cast<const void*>(bad.data()), int32_t(bad.size()));
                test::LogCapture log;
                std::unique_ptr<KzPose> read;
                EXPECT_EQ(KzPose::readText(stream, "room.wp.txt", read), -1) << waypoint->name << " " << key;
                EXPECT_EQ(read, nullptr);
                const std::string expected = "[room.wp.txt] line " + std::to_string(line) + ": Waypoint [" +
                                             waypoint->name + "]: " + key + " out of range";
                EXPECT_THAT(log.texts(), testing::Contains(HasSubstr(expected))) << key;
            }
            lineStart = lineEnd + 2;
        }
    }
}

} // namespace
} // namespace qm
