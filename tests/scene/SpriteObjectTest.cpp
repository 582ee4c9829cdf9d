/*
 * Exercises a Sprite made from a small three-element model, with a test host in place of the
 * renderer. Showing the sprite pushes it into the host's render list, and the model's context then
 * walks the visible elements by sort key while the host notes the quads drawn. Other tests cover
 * the script calls, the object hide list and the save record. A sprite read from a record comes
 * back unpushed and its elements unregistered, even when the record says otherwise.
 */
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "SceneTestBytes.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "model/KzModelSprite.h"
#include "model/ModelDataManager.h"
#include "model/ModelHeader.h"
#include "render/RenderList.h"
#include "render/RenderListEntry.h"
#include "scene/sprite/Sprite.h"
#include "scene/sprite/SpriteContext.h"
#include "scene/sprite/SpriteHost.h"
#include "scene/sprite/SpriteScripts.h"

#include <cstring>

namespace qm::test {
namespace {

// Sprites shown by a 2d camera; each drawn quad is noted by its x.
class TestSpriteHost : public SpriteHost {
public:
    RenderList* renderList() override { return &list; }
    bool spritesShown() const override { return shown; }
    // Each element of the test model has its own x, so the noted values give both which elements
    // were drawn and in what order.
    bool drawQuad(int32_t, float x, float, float, float, const TextureHandle&) override
    {
        drawn.push_back(int32_t(x));
        return true;
    }
    void captureTime(FrameTimeStep& out, double) const override { out = FrameTimeStep{}; }

    RenderList list;
    bool shown = true;
    std::vector<int32_t> drawn;
};

class SpriteObjectTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(buildPackage({file(".mh4", "screen", spriteModel())}));
        scene = makeScene("town");
        ASSERT_NE(scene, nullptr);
        // false with a name makes a new sprite. The save tests pass true and a null name instead,
        // and the name then comes from the record.
        sprite = Sprite::createInScene(false, models.findOrCreate("screen"), host, scene, "hall");
        ASSERT_NE(sprite, nullptr);
        ASSERT_TRUE(sprite->initialize(Pose{}));
    }
    void TearDown() override
    {
        // The sprite goes first, while the scene it was created in and the model it holds still
        // exist. Deleting null does nothing, which the sweep test relies on after deleting its
        // sprite itself.
        delete sprite;
        destroy(scene);
        models.releaseAll();
        SceneFixture::TearDown();
    }

    // Elements background (depth 0.5, x 10), bg-sky (depth 0.2, x 20) and door (x 30).
    static std::vector<uint8_t> spriteModel()
    {
        KzModelSprite model;
        const struct {
            const char* id;
            int16_t x;
            float depth;
        } rows[] = {{"background", 10, 0.5f}, {"bg-sky", 20, 0.2f}, {"door", 30, 0.1f}};
        for (const auto& r : rows) {
            SpriteElement e;
            e.id = r.id;
            e.texture = std::string(r.id) + "-picture";
            e.x = r.x;
            e.dx = e.dy = 64;
            e.depth = r.depth;
            model.sprites.push_back(e);
        }
        MemoryStream s;
        EXPECT_GT(writeModelHeader(s, model), 0);
        return {s.data(), s.data() + s.size()};
    }
    // Counts exact matches, which lets a test prove that a message came once and was not repeated.
    int32_t countLogged(const std::string& text) const
    {
        int32_t n = 0;
        for (const LogRecord& record : log.records())
            n += record.text == text ? 1 : 0;
        return n;
    }

    ModelDataManager models{context};
    TestSpriteHost host;
    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(SpriteObjectTest, BackgroundElementsStartVisibleAndNamesAreFoundInLowerCase)
{
    ASSERT_EQ(sprite->elements().size(), 3u);
    const uint32_t v = SpriteElementState::kVisible;
    EXPECT_EQ(sprite->elements()[0].flags & v, v);
    EXPECT_EQ(sprite->elements()[1].flags & v, v);
    EXPECT_EQ(sprite->elements()[2].flags & v, 0u);
    EXPECT_EQ(sprite->findElement("Door"), 2);
    EXPECT_EQ(sprite->findElement("window"), -1);
    // The answers are 1 for visible, 0 for hidden and -1 for an unknown name. A null name gives 1
    // here although the sprite has not been shown yet.
    EXPECT_EQ(sprite->isElementVisible(nullptr), 1);
    EXPECT_EQ(sprite->isElementVisible("door"), 0);
    EXPECT_EQ(sprite->isElementVisible("window"), -1);
}

TEST_F(SpriteObjectTest, OnlyAVisibleSpritePushesAndHidingPops)
{
    EXPECT_FALSE(sprite->push());
    EXPECT_TRUE(logged("Can't push invisible sprite: push only at visible phase"));
    // setVisible(true) pushes by itself, so the explicit push further down is already the second
    // one and is refused.
    EXPECT_TRUE(sprite->setVisible(true));
    EXPECT_TRUE(logged("Show sprite hall"));
    EXPECT_TRUE(sprite->flags() & Sprite::kPushed);
    EXPECT_NE(host.list.registered().first, nullptr);
    EXPECT_FALSE(sprite->push());
    EXPECT_TRUE(logged("Can't push object [hall] twice"));
    // hide pops as well, which empties the render list and leaves a separate pop nothing to undo.
    sprite->hide();
    EXPECT_TRUE(logged("Hide sprite hall"));
    EXPECT_FALSE(sprite->flags() & Sprite::kPushed);
    EXPECT_EQ(host.list.registered().first, nullptr);
    EXPECT_FALSE(sprite->pop());
    EXPECT_TRUE(logged("Can't pop sprite [hall]: push first"));
}

// A hidden screen keeps its model through the periodic sweep: its elements answer and it can
// be shown again; the sprite's end lets the sweep have the model.
TEST_F(SpriteObjectTest, HiddenSpriteKeepsItsModelThroughTheSweep)
{
    sprite->setVisible(true);
    sprite->hide();
    FrameTimeStep second;
    // Each sweep below is given one second of real time. The sprite is out of the render list by
    // then, so it is its own hold on the model that has to keep it loaded.
    second.real.step = 1.0;
    for (int i = 0; i < 3; ++i)
        models.collectGarbage(second);
    EXPECT_EQ(spriteElementCount(*sprite), 3);
    EXPECT_TRUE(spriteElementShow(*sprite, "door", true));
    EXPECT_EQ(sprite->isElementVisible("door"), 1);
    EXPECT_TRUE(sprite->setVisible(true));
    EXPECT_NE(host.list.registered().first, nullptr);
    EXPECT_FALSE(logged("Sprite push: Can't get sprite source data"));
    sprite->hide();

    delete sprite;
    // Set to null so that TearDown does not delete it again. With the sprite gone, the same three
    // sweeps unload the model's header.
    sprite = nullptr;
    for (int i = 0; i < 3; ++i)
        models.collectGarbage(second);
    EXPECT_FALSE(models.findOrCreate("screen").entry().has(ResourceEntryBase::HEADER_LOADED));
}

TEST_F(SpriteObjectTest, DeeperElementsHaveSmallerKeysAndAreDrawnFirst)
{
    sprite->setVisible(true);
    // The flag is set by hand here; without it, drawElement would hide the element and log a
    // message instead of answering with a key.
    for (SpriteElementState& e : sprite->elements())
        e.flags |= SpriteElementState::kRegistered; // their textures are allocated
    auto* context = static_cast<SpriteContext*>(sprite->record().entry().data()->model->gameContext);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->isActive());
    // The key is 100000000 less 10000 times the depth: 0.5 gives 99995000 and 0.2 gives 99998000.
    EXPECT_EQ(sprite->drawElement(sprite->elements()[0], 1, 0), 99995000);
    EXPECT_EQ(sprite->drawElement(sprite->elements()[1], 1, 0), 99998000);
    EXPECT_EQ(sprite->drawElement(sprite->elements()[1], 2, 0), -1);
    // Key 0 asks for the first key, each answer is passed back to reach the next, and an answer of
    // 0 ends the walk. The door, at depth 0.1, would follow with 99999000, but it is hidden and is
    // left out.
    EXPECT_EQ(context->render(1, 0, 0), 99995000);
    EXPECT_EQ(context->render(1, 99995000, 0), 99998000);
    EXPECT_EQ(context->render(1, 99998000, 0), 0);
    EXPECT_EQ(host.drawn, (std::vector<int32_t>{10, 20}));
    host.shown = false;
    EXPECT_FALSE(context->isActive());
}

TEST_F(SpriteObjectTest, AnUnregisteredVisibleElementIsHiddenWithOneMessage)
{
    sprite->setVisible(true);
    SpriteElementState& background = sprite->elements()[0];
    background.flags &= ~SpriteElementState::kRegistered;
    // The first call logs, clears kVisible and answers 0. The second finds the element already
    // hidden and answers 0 without a message, so drawing it every frame does not fill the log.
    EXPECT_EQ(sprite->drawElement(background, 1, 0), 0);
    EXPECT_EQ(sprite->drawElement(background, 1, 0), 0);
    EXPECT_EQ(countLogged("Can't render sprite [hall] element [background]. Allocate data first"), 1);
    EXPECT_FALSE(background.flags & SpriteElementState::kVisible);
}

TEST_F(SpriteObjectTest, HideListsKeepEachObjectOnceAndReportBadIndices)
{
    GameObject* model = scene->createModel("crate", "box", Pose{}, nullptr, 0);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(spriteObjectVisible(*sprite, "box", false));
    // Hiding again succeeds but adds no second id, so the single show further down is enough to
    // empty the list.
    EXPECT_TRUE(spriteObjectVisible(*sprite, "box", false));
    EXPECT_EQ(sprite->objectHideList(), std::vector<int32_t>{model->id()});
    EXPECT_EQ(spriteListedName(*sprite, false, 0), "box");
    EXPECT_EQ(spriteListedName(*sprite, false, 1), "none");
    EXPECT_TRUE(logged("Sprite [hall]: Invalid hide object list index"));
    EXPECT_TRUE(spriteObjectVisible(*sprite, "box", true));
    EXPECT_TRUE(sprite->objectHideList().empty());
    EXPECT_FALSE(spriteObjectVisible(*sprite, "ghost", false));
    EXPECT_TRUE(logged("Sprite [hall]: cant change object [ghost] visibility"));
}

TEST_F(SpriteObjectTest, ElementScriptCallsShowHideAndReportMissingNames)
{
    sprite->setVisible(true);
    EXPECT_TRUE(spriteElementShow(*sprite, "door", true));
    EXPECT_TRUE(logged("Script call: Show element [door] for sprite [hall]"));
    EXPECT_TRUE(logged("Show sprite element [hall.door] (screen)"));
    EXPECT_TRUE(spriteElementVisible(*sprite, "door"));
    EXPECT_FALSE(spriteElementShow(*sprite, "window", false));
    EXPECT_TRUE(logged("ELEMENT_HIDE: Can't find element with name [window] in sprite [hall]"));
    EXPECT_EQ(spriteElementCount(*sprite), 3);
    EXPECT_EQ(spriteElementName(*sprite, 1), "bg-sky");
}

// The save record: name, the two hide lists, poses, flags and three elements.
TEST_F(SpriteObjectTest, SaveRecordRestoresListsAndElementsUnpushed)
{
    sprite->setVisible(true);
    sprite->objectHideList() = {7, 9};
    MemoryStream saved;
    const int32_t written = sprite->writeState(saved);
    // Name length and "hall", object count and two ids, an empty particle count, two poses, flags
    // and element count: 126 bytes. Each element adds at least 9, for its flags, index and texture
    // presence byte.
    const int32_t header = 2 + 4 + 4 + 8 + 4 + 48 + 48 + 4 + 4;
    ASSERT_GE(written, header + 3 * 9);
    uint32_t count;
    std::memcpy(&count, saved.data() + header - 4, 4);
    EXPECT_EQ(count, 3u);
    std::vector<uint8_t> bytes(saved.data(), saved.data() + written);

    Sprite* loaded = Sprite::createInScene(true, models.findOrCreate("screen"), host, scene, nullptr);
    MemoryStream in(static_cast<const void*>(bytes.data()), written);
    EXPECT_EQ(loaded->readState(in), written);
    EXPECT_EQ(loaded->instanceName(), "hall");
    EXPECT_EQ(loaded->objectHideList(), (std::vector<int32_t>{7, 9}));
    EXPECT_FALSE(loaded->flags() & Sprite::kPushed);
    EXPECT_TRUE(loaded->flags() & Sprite::kVisible);
    ASSERT_EQ(loaded->elements().size(), 3u);
    for (const SpriteElementState& e : loaded->elements())
        EXPECT_FALSE(e.flags & SpriteElementState::kRegistered);

    uint32_t two = 2;
    std::memcpy(bytes.data() + header - 4, &two, 4); // another element count than the model's
    MemoryStream wrong(static_cast<const void*>(bytes.data()), written);
    EXPECT_LT(loaded->readState(wrong), 0);
    // The cuts fall inside the name length, the first hidden id, the element count and the last
    // element. Each has to give a negative result, so a partial record is never taken for a whole
    // one.
    for (int32_t cut : {1, 12, header - 2, written - 1}) {
        MemoryStream shortRecord(static_cast<const void*>(saved.data()), cut);
        EXPECT_LT(loaded->readState(shortRecord), 0) << cut;
    }
    delete loaded;
}

// The record from its table: name, both hide lists, pose, inverse, flags, then each element's
// flags, index and texture presence byte.
TEST_F(SpriteObjectTest, GoldenSaveRecordReadsEveryFieldAndWritesTheSameBytes)
{
    // Laid out by hand and not by writeState, so an error shared by the reader and the writer
    // still shows. The door is visible and bg-sky hidden, the reverse of how they start, which
    // proves that the flags come from the record.
    Bytes record;
    record.u16(4).text("gate").u32(2).i32(7).i32(9).u32(1).i32(3);
    record.identityPose(1, 2, 3).identityPose(-1, -2, -3);
    record.u32(Sprite::kVisible | Sprite::kPushed).u32(3);
    record.u32(SpriteElementState::kVisible | SpriteElementState::kRegistered).u32(0).u8(0);
    record.u32(0).u32(1).u8(0);
    record.u32(SpriteElementState::kVisible).u32(2).u8(0);

    Sprite* loaded = Sprite::createInScene(true, models.findOrCreate("screen"), host, scene, nullptr);
    MemoryStream in = record.stream();
    EXPECT_EQ(loaded->readState(in), int32_t(record.data.size()));
    EXPECT_EQ(loaded->instanceName(), "gate");
    EXPECT_EQ(loaded->objectHideList(), (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(loaded->particleHideList(), (std::vector<int32_t>{3}));
    EXPECT_FLOAT_EQ(loaded->pose().translation.y, 2.0f);
    EXPECT_EQ(loaded->flags(), Sprite::kVisible); // loaded unpushed
    ASSERT_EQ(loaded->elements().size(), 3u);
    EXPECT_EQ(loaded->elements()[0].flags, SpriteElementState::kVisible); // registration is not kept
    EXPECT_EQ(loaded->elements()[2].index, 2u);
    EXPECT_EQ(loaded->isElementVisible("door"), 1);
    EXPECT_EQ(loaded->isElementVisible("bg-sky"), 0);

    // Written again, only the two cleared bits differ.
    MemoryStream out;
    ASSERT_EQ(loaded->writeState(out), int32_t(record.data.size()));
    std::vector<uint8_t> expected = record.data;
    // The sprite's flags begin at byte 122. The record is little-endian, so bit 13 lies in the
    // second byte, at 123. Flags and element count take 8 bytes, which puts the first element's
    // flags at 130.
    const size_t flagsAt = 2 + 4 + 4 + 8 + 4 + 4 + 48 + 48;
    expected[flagsAt + 1] = 0; // pushed is bit 13
    expected[flagsAt + 8] = uint8_t(SpriteElementState::kVisible);
    EXPECT_EQ(bytesOf(out), expected);

    // An element index outside the model is refused.
    Bytes badIndex = record;
    // The record ends with a 4-byte index and the texture byte, so this turns the door's index
    // from 2 into 3, one past the last element.
    badIndex.data[badIndex.data.size() - 5] = 3;
    MemoryStream bad = badIndex.stream();
    EXPECT_LT(loaded->readState(bad), 0);
    delete loaded;
}

} // namespace
} // namespace qm::test
