/*
 * Checks the binary form of a scene's visibility block and of a model property by building byte
 * blocks by hand, loading them and writing them back. The scene tests start from the sound
 * two-area block, and the refusal test also cuts it short to get a bad one. A successful load
 * reports the bytes it consumed, so comparing that with the block size shows that nothing was left
 * unread; a refused load reports a negative value. Further tests walk the portals from a camera
 * and save and restore registrations.
 */
#include <gtest/gtest.h>

#include "PortalViewpoint.h"
#include "SceneTestBytes.h"
#include "scene/CameraVisibility.h"
#include "model/ModelProperty.h"
#include "scene/pvs/ScenePvs.h"
#include "support/LogCapture.h"

namespace qm {
namespace {

using test::Bytes;

// An oriented box record: box pose, half extents, bounding-frame pose, radius.
Bytes boxRecord(float cx)
{
    Bytes b;
    // The radius is the length of the half extents: sqrt(1 + 4 + 9) = 3.7416575. Both poses are
    // centred at cx, so the frame fits the box.
    b.identityPose(cx, 0, 0).f32(1).f32(2).f32(3).identityPose(cx, 0, 0).f32(3.7416575f);
    return b;
}

Bytes reference(int32_t index, std::string_view name)
{
    Bytes b;
    b.i32(index).fixed(name, 128);
    return b;
}

// Two areas joined by one portal whose door is "door01"; the hall lists `hallPortals`.
Bytes twoAreas(const std::vector<int32_t>& hallPortals = {0})
{
    Bytes b;
    b.u32(2);
    // Counts precede their items: two boxes at x = 0 and x = 5, then the portal list chosen by the
    // caller.
    b.name8("hall").u32(2).append(boxRecord(0)).append(boxRecord(5)).u32(uint32_t(hallPortals.size()));
    for (int32_t p : hallPortals)
        b.i32(p);
    // Excluded references come first, then those hidden inside. The hall has one of the former and
    // none of the latter; the cellar has the reverse.
    b.u32(1).append(reference(-1, "lamp")).u32(0);
    b.name8("cellar").u32(0).u32(1).i32(0).u32(0).u32(1).append(reference(-1, "rat"));
    b.u32(1);
    b.name8("stairs").append(boxRecord(2));
    b.i32(0).u32(1).i32(7).i32(1).u32(0); // sides: areas 0 and 1, side 0 carries a stored list
    b.append(reference(-1, "door01")).f32(1).f32(2).f32(3);
    b.u32(1).i32(1).u32(0); // blocked areas, blocked portals
    return b;
}

TEST(ScenePvsTest, TheBlockReadsFieldByFieldAndWritesTheSameBytes)
{
    const Bytes block = twoAreas();
    MemoryStream in = block.stream();
    ScenePvs pvs;
    ASSERT_EQ(pvs.read(in), int32_t(block.data.size()));
    ASSERT_EQ(pvs.areas.size(), 2u);
    EXPECT_EQ(pvs.areas[0]->name, "hall");
    EXPECT_EQ(pvs.areas[0]->boxes.size(), 2u);
    EXPECT_EQ(pvs.areas[0]->boxes[1]->matrix().translation.x, 5.0f);
    EXPECT_EQ(pvs.areas[0]->excluded[0].name, "lamp");
    EXPECT_EQ(pvs.areas[1]->hiddenInside[0].name, "rat");
    ASSERT_EQ(pvs.portals.size(), 1u);
    const PvsPortal& portal = *pvs.portals[0];
    EXPECT_EQ(portal.door.name, "door01");
    EXPECT_EQ(portal.sides[1].area, 1);
    EXPECT_EQ(portal.sides[0].indices, std::vector<int32_t>{7});
    EXPECT_EQ(portal.point.z, 3.0f);
    EXPECT_EQ(portal.blockedAreas, std::vector<int32_t>{1});

    MemoryStream out;
    EXPECT_EQ(pvs.write(out), int32_t(block.data.size()));
    EXPECT_EQ(test::bytesOf(out), block.data);

    ScenePvs copy;
    copy.copyFrom(pvs);
    EXPECT_EQ(copy.areas[0]->boxes[1]->matrix().translation.x, 5.0f);
    // Areas point back to their block, so a copy must repoint them; with the old owner they would
    // stay tied to `pvs`.
    EXPECT_EQ(copy.areas[1]->owner, &copy);
    EXPECT_EQ(copy.portals[0]->door.name, "door01");
}

TEST(ScenePvsTest, IndicesOutsideTheBlockAndShortDataAreRefused)
{
    test::LogCapture log;
    Bytes badPortal; // an area lists portal 3 of a block with none
    badPortal.u32(1).name8("a").u32(0).u32(1).i32(3).u32(0).u32(0).u32(0);
    Bytes badSide; // a portal joins area 5 of one area
    badSide.u32(1).name8("a").u32(0).u32(0).u32(0).u32(0);
    // One area is declared, so 0 is its only index and side 0's area 5 is past the end.
    badSide.u32(1).name8("p").append(boxRecord(0)).i32(5).u32(0).i32(-1).u32(0).append(reference(-1, ""));
    badSide.f32(0).f32(0).f32(0).u32(0).u32(0);
    Bytes hugeCount;
    // The count is all the data there is: 0x10000000 areas are announced and no byte follows.
    hugeCount.u32(0x10000000);
    Bytes cut = twoAreas();
    // Dropping 3 bytes leaves 1 of the 4 in the last word, the blocked portal count, so everything
    // before it is still whole.
    cut.data.resize(cut.data.size() - 3);
    for (const Bytes* b : {&badPortal, &badSide, &hugeCount, &cut}) {
        MemoryStream in = b->stream();
        ScenePvs pvs;
        EXPECT_LT(pvs.read(in), 0);
    }
}

// The walk skips negative entries of an area's portal list, so a block holding them loads.
TEST(ScenePvsTest, NegativeEntriesInAnAreasPortalListLoadAndAreSkipped)
{
    const Bytes block = twoAreas({-1, 0, -7});
    MemoryStream in = block.stream();
    ScenePvs pvs;
    ASSERT_EQ(pvs.read(in), int32_t(block.data.size()));
    EXPECT_EQ(pvs.areas[0]->portals, (std::vector<int32_t>{-1, 0, -7}));
    test::PortalViewpoint camera;
    CameraVisibility walk(camera, pvs);
    // Sizing comes after the block is read and before the walk. Entry 0 is the one usable portal,
    // and it leads from the hall to the cellar, area 1.
    walk.resize();
    ASSERT_TRUE(walk.testPortals());
    EXPECT_EQ(walk.currentAreas(), std::vector<int32_t>{0});
    EXPECT_TRUE(walk.areaVisible(1));
}

// A null slot is saved ahead of a filled one, because a registration's position in `objects` has
// to survive the round trip.
TEST(ScenePvsTest, TheSaveStateKeepsEmptySlots)
{
    const Bytes block = twoAreas();
    MemoryStream in = block.stream();
    ScenePvs pvs;
    ASSERT_GT(pvs.read(in), 0);
    auto record = std::make_unique<PvsRegistration>();
    record->handle = 0x0102;
    record->elements.resize(2);
    record->elements[1].areas = {1, 0};
    record->elements[1].visible = true;
    record->hideIn = {1};
    pvs.objects.push_back(nullptr);
    pvs.objects.push_back(std::move(record));

    MemoryStream saved;
    const int32_t written = pvs.writeState(saved);
    ASSERT_GT(written, 0);
    // The block, the slot count, a zero word for the empty slot, then the record.
    Bytes state = twoAreas();
    state.u32(2).u32(0);
    // Each element is an area count, its areas and a visible byte: element 0 gives 0 areas and 0,
    // element 1 gives areas 1 and 0, then 1.
    state.u32(0x0102).u32(2).u32(0).u8(0).u32(2).i32(1).i32(0).u8(1);
    state.u32(1).i32(1).u32(0);
    EXPECT_EQ(test::bytesOf(saved), state.data);
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    saved.setPosition(0);
    ScenePvs restored;
    EXPECT_EQ(restored.readState(saved), written);
    ASSERT_EQ(restored.objects.size(), 2u);
    EXPECT_EQ(restored.objects[0], nullptr);
    EXPECT_EQ(restored.objects[1]->handle, 0x0102u);
    EXPECT_EQ(restored.objects[1]->elements[1].areas, (std::vector<int32_t>{1, 0}));
    EXPECT_TRUE(restored.objects[1]->elements[1].visible);
    EXPECT_EQ(restored.objects[1]->hideIn, std::vector<int32_t>{1});

    // A registration naming area 9 of two is refused.
    restored.objects[1]->hideIn = {9};
    MemoryStream bad;
    // The write accepts the bad area number, so the refusal has to come from `readState`; only
    // areas 0 and 1 exist.
    ASSERT_GT(restored.writeState(bad), 0);
    bad.setPosition(0);
    test::LogCapture log;
    ScenePvs refused;
    EXPECT_LT(refused.readState(bad), 0);
}

TEST(ModelPropertyTest, TheBlockRoundTripsAndResetsItsSlots)
{
    Bytes block;
    // The leading word must match exactly, as the last byte changed further down shows. Empty
    // names keep their place among the four light rules, which is why "eve" is found at index 2.
    block.u32(0x983FFA05).u32(3).name8("morning_set").name8("").name8("eve").name8("");
    block.u32(2);
    block.name8("idle").u32(1).name8("stand").u32(0x81).f32(1.5f);
    block.name8("walk").u32(0);
    MemoryStream in = block.stream();
    ModelProperty property;
    property.rules.resize(5); // cleared by the read
    ASSERT_EQ(property.read(in), int32_t(block.data.size()));
    EXPECT_EQ(property.textureSet, 3u);
    EXPECT_EQ(property.lightRules[2], "eve");
    ASSERT_EQ(property.rules.size(), 2u);
    EXPECT_EQ(property.rules[0].entries[0].name, "stand");
    EXPECT_EQ(property.rules[0].entries[0].entryFlags, 0x81u);
    EXPECT_EQ(property.rules[0].entries[0].speed, 1.5f);

    MemoryStream out;
    EXPECT_EQ(property.write(out), int32_t(block.data.size()));
    EXPECT_EQ(test::bytesOf(out), block.data);

    property.resetRuleSlots();
    // With two rules loaded, the reset puts 1 in slot 0 and -1 in slot 15. Once the rules are
    // cleared, the same reset gives -1 in slot 0 too.
    EXPECT_EQ(property.ruleSlots[0], 1);
    EXPECT_EQ(property.ruleSlots[15], -1);
    property.clearRules();
    property.resetRuleSlots();
    EXPECT_EQ(property.ruleSlots[0], -1);

    Bytes wrong;
    wrong.u32(0x983FFA06);
    MemoryStream w = wrong.stream();
    EXPECT_EQ(property.read(w), -1);
    Bytes manyRules; // a rule count beyond the bytes left
    // The four zero bytes are four empty names, so the rule count is the first bad value the read
    // meets.
    manyRules.u32(0x983FFA05).u32(0).u8(0).u8(0).u8(0).u8(0).u32(0xFFFFFFFF);
    MemoryStream m = manyRules.stream();
    EXPECT_EQ(property.read(m), -1);
    EXPECT_TRUE(property.rules.empty());
}

} // namespace
} // namespace qm
