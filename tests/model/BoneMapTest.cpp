/*
 * Follows bone tracking weights from the bytes of a map file to the records a skeleton ends up
 * with. amap() serialises a map, build() puts it in the scene data, and skeletonOf() pushes bones
 * whose initTracking callback asks the map manager about tracking. Other tests compare the file
 * layout with hand-made bytes, run the command line tool, and read the tracker settings, which are
 * shared state that a later read overwrites.
 */
#include "support/Bytes.h"
#include "SceneDataFixture.h"
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"
#include "model/AnimationSkeleton.h"
#include "model/AnimationTrackerMapManager.h"
#include "model/TrackerSettings.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

std::vector<uint8_t> amap(const std::vector<std::pair<std::string, float>>& bones)
{
    AnimationMapData map;
    // The weight goes into the last of the five floats, the one the tests read back; the rest stay
    // 0.
    for (const auto& [name, weight] : bones)
        map.records.push_back({name, {0, 0, 0, 0, weight}});
    MemoryStream out(true);
    EXPECT_GE(map.write(out), 0);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

MeshBone bone(const char* name)
{
    MeshBone b;
    b.name = name;
    b.bind = {0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
    return b;
}

TEST(BoneMapFile, GoldenBytesRoundTripAndCountsBeyondTheFile)
{
    test::Bytes golden;
    golden.u32(1).field("bip01 head", 128).f32(0).f32(0).f32(0).f32(0).f32(0.5f);
    EXPECT_EQ(amap({{"bip01 head", 0.5f}}), golden.data);
    MemoryStream in(true);
    in.write(golden.data.data(), int32_t(golden.size()));
    in.setPosition(0);
    AnimationMapData map;
    // A 4-byte count, then one record of a 128-byte name and five 4-byte floats: 128 + 20 = 148.
    ASSERT_EQ(map.read(in), 4 + 148);
    ASSERT_NE(map.find("bip01 head"), nullptr);
    EXPECT_FLOAT_EQ(map.find("bip01 head")->weight[4], 0.5f);
    EXPECT_EQ(map.find("Bip01 head"), nullptr) << "exact bytes";

    std::vector<uint8_t> huge = golden.data;
    // The count is stored low byte first, so 1 becomes 0x0101 while the data still holds one
    // record; read must answer with a negative result.
    huge[1] = 1; // 257 records
    MemoryStream big(true);
    big.write(huge.data(), int32_t(huge.size()));
    big.setPosition(0);
    EXPECT_LT(map.read(big), 0);
}

class BoneMapTest : public test::SceneDataFixture {
protected:
    // Bones of a model's skeleton tracked through the bone maps.
    AnimationSkeleton skeletonOf(AnimationTrackerMapManager& maps, const std::string& model)
    {
        AnimationSkeleton s;
        // Set before pushBones, which fills the tracker records through it. The lambda holds maps
        // by reference, so the manager must outlive the skeleton's use of it.
        s.initTracking = [&maps, model](BoneTrackerRecord& r, int32_t row, const std::string& b) {
            return maps.initBoneTracking(r, row, b, model);
        };
        const std::vector<LipOffsetRecord> none;
        s.pushBones({bone("bip01 head"), bone("bip01 spine"), bone("eyel"), bone("tail")}, none, true);
        return s;
    }
    // Null means the bone is not tracked. The name must be among the pushed bones, as the result
    // of find is used directly as an index. The pointer goes into a vector, so a later push or pop
    // may invalidate it.
    const BoneTrackerRecord* record(AnimationSkeleton& s, const char* name)
    {
        const AnimationBone& b = s.bones()[size_t(s.find(name))];
        return b.trackerRecord >= 0 ? &s.trackerRecords[size_t(b.trackerRecord)] : nullptr;
    }
};

TEST_F(BoneMapTest, AModelWithoutItsOwnMapUsesTheDefaultAndZeroWeightsDoNotTrack)
{
    ASSERT_TRUE(build({file(".amap", "default", amap({{"bip01 head", 0.5f}, {"bip01 spine", 0.0f}, {"eyel", 1.0f}})),
        file(".amap", "troll", amap({{"bip01 spine", 2.0f}}))}));
    AnimationTrackerMapManager maps(db, context);
    AnimationSkeleton guard = skeletonOf(maps, "guard");
    ASSERT_NE(record(guard, "bip01 head"), nullptr);
    EXPECT_FLOAT_EQ(record(guard, "bip01 head")->weight, 0.5f);
    EXPECT_FLOAT_EQ(record(guard, "bip01 head")->rangeFactor, 0.7f);
    EXPECT_EQ(record(guard, "bip01 head")->kind, 1);
    EXPECT_EQ(record(guard, "bip01 head")->stages, 3);
    EXPECT_EQ(record(guard, "bip01 spine"), nullptr) << "weight 0";
    EXPECT_EQ(record(guard, "eyel")->kind, 0);
    EXPECT_EQ(record(guard, "tail"), nullptr);

    // A model's own map replaces the default as a whole: troll does not get the head weight that
    // only the default lists.
    AnimationSkeleton troll = skeletonOf(maps, "troll");
    EXPECT_FLOAT_EQ(record(troll, "bip01 spine")->weight, 0.2f) << "2.0 x the row's 0.1";
    EXPECT_EQ(record(troll, "bip01 head"), nullptr) << "not in its own map";
}

TEST_F(BoneMapTest, WithoutADefaultMapEveryTrackedBoneIsReported)
{
    ASSERT_TRUE(build({}));
    AnimationTrackerMapManager maps(db, context);
    AnimationSkeleton guard = skeletonOf(maps, "guard");
    EXPECT_TRUE(guard.trackerRecords.empty());
    size_t reports = 0;
    for (const LogRecord& r : log.records())
        reports += r.text == "Expected character tracker data for model [default]";
    // Head, spine and eyel each report the missing default map; tail adds no report.
    EXPECT_EQ(reports, 3u);
    EXPECT_TRUE(logged("Fail while create anim map data [default]: Resource file [default.amap] not found"));
    EXPECT_FALSE(maps.compile("bones.xls", "bones.amap", "bones", 0, 0));
    EXPECT_TRUE(logged("Animation map compiler not work in game mode"));
    EXPECT_TRUE(logged("Can't compile animation map file [bones.xls]"));
}

// qm-mkdata amap takes a bone's weight from the word after the line's last blank (a CRLF
// line's CR is no part of it) and refuses a weight the engine refuses or a word that is not
// wholly a number.
TEST_F(BoneMapTest, TheToolWritesWeightsTheReaderTakesAndRefusesOthers)
{
    // Covers a name with a space, a CRLF ending, an empty line and a tab as the last blank; two
    // records must come out.
    test::writeText(folder, "bones.txt", "bip01 head 0.5\r\n\neyel\t-2\n");
    ASSERT_EQ(test::runTool(folder, "qm-mkdata", "amap bones.txt bones.amap"), 0) << test::readText(folder, "out.txt");
    const std::string bytes = test::readText(folder, "bones.amap");
    MemoryStream in(bytes.data(), int32_t(bytes.size()));
    AnimationMapData map;
    ASSERT_EQ(map.read(in), int32_t(bytes.size()));
    ASSERT_EQ(map.records.size(), 2u);
    EXPECT_FLOAT_EQ(map.find("bip01 head")->weight[4], 0.5f);
    EXPECT_FLOAT_EQ(map.find("eyel")->weight[4], -2.0f);
    // 2e6 fits a float but is refused for its size, 1e39 overflows a float, 0x1p-1 is a hex form
    // of 0.5 and still refused, and the last line has no weight at all.
    for (const char* line : {"head nan", "head inf", "head 2e6", "head 1e39", "head 0.5x", "head 0x1p-1", "head"}) {
        test::writeText(folder, "bad.txt", std::string(line) + "\n");
        EXPECT_NE(test::runTool(folder, "qm-mkdata", "amap bad.txt bad.amap"), 0) << line;
    }
}

TEST(TrackerSettingsRead, AbsentKeysKeepTheirDefaults)
{
    IniFile config;
    config.category("tracker").variable("head_PhaseY.y").setString("7.5");
    config.category("tracker").variable("angle_limit").setString("0.25");
    readTrackerSettings(config);
    EXPECT_FLOAT_EQ(trackerSettings().headPhaseY.y, 7.5f);
    EXPECT_FLOAT_EQ(trackerSettings().headPhaseY.x, 3.0f);
    EXPECT_FLOAT_EQ(trackerSettings().angleLimit, 0.25f);
    EXPECT_FLOAT_EQ(trackerSettings().fLimY.x, -1.5f);
    EXPECT_FLOAT_EQ(trackerSettings().maxHandsDistance, 0.3f);
    IniFile empty;
    // A new read starts from the defaults: the 7.5 set above goes back to -2.0 instead of
    // lingering in the shared settings.
    readTrackerSettings(empty);
    EXPECT_FLOAT_EQ(trackerSettings().headPhaseY.y, -2.0f);
}

} // namespace
} // namespace qm
