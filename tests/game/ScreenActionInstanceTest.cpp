// A scene's screen actions over its ".as" record: the current screen, the hit test with
// sprite-linked layers, and the instance's part of a save.
#include "SceneFixture.h"
#include "game/KzSceneActionData.h"
#include "game/SceneActionDataManager.h"
#include "game/SceneActionInstance.h"
#include "game/ScreenActionContext.h"
#include "model/KzModelSprite.h"
#include "model/ModelDataManager.h"
#include "model/ModelHeader.h"
#include "render/RenderList.h"
#include "scene/sprite/Sprite.h"
#include "scene/sprite/SpriteHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace qm::test {
namespace {

// A host that draws nothing: it reports sprites as not shown, accepts a quad without recording it
// and hands out a default time step.
class QuietSpriteHost : public SpriteHost {
public:
    RenderList* renderList() override { return &list; }
    bool spritesShown() const override { return false; }
    bool drawQuad(int32_t, float, float, float, float, const TextureHandle&) override { return true; }
    void captureTime(FrameTimeStep& out, double) const override { out = FrameTimeStep{}; }
    RenderList list;
};

// Stands in for the quest and the world: tests set the object values and the sprite directly, and
// count the screen switches.
class Context : public ScreenActionContext {
public:
    // An object asked for the first time gets -1, which is inactive; a value a test has already
    // set is kept.
    int32_t objectAction(const std::string& object) override { return values.try_emplace(object, -1).first->second; }
    Sprite* screenSprite() override { return sprite; }
    // Counts the call and reports success, since the count is already 1 after the first one.
    bool onScreenSwitched() override { return ++switches > 0; }

    std::map<std::string, int32_t> values;
    Sprite* sprite = nullptr;
    int32_t switches = 0;
};

std::vector<uint8_t> fileOf(const KzSceneActionData& data)
{
    MemoryStream s;
    EXPECT_GT(data.write(s), 0);
    return bytesOf(s);
}

// Screen "hall": layers over cell (255, 191) linked to the sprite's door elements.
std::vector<uint8_t> hallActions()
{
    ActionScreen hall;
    hall.name = "hall";
    // The layers share the default order and one cell, so among those that answer the later name
    // wins. Sorted by name they take the indices 0 to 3 that hitTest returns.
    for (const char* name : {"spr:door", "spr:door=open", "spr:gate", "spr:gate=shut"}) {
        ScreenAction layer;
        layer.name = name;
        layer.setCell(255, 191, true);
        hall.insert(layer);
    }
    KzSceneActionData data;
    data.insert(std::move(hall));
    return fileOf(data);
}

std::vector<uint8_t> spriteModel()
{
    KzModelSprite model;
    // Two "door" elements let the 1:N link and the exact link differ; no "gate" element exists, so
    // both gate layers stay unmatched.
    for (const char* id : {"door=open", "door=shut", "wall"}) {
        SpriteElement e;
        e.id = id;
        e.texture = "picture";
        e.dx = e.dy = 64;
        model.sprites.push_back(e);
    }
    MemoryStream s;
    EXPECT_GT(writeModelHeader(s, model), 0);
    return bytesOf(s);
}

// Packs one ".as" record and one sprite model, then builds a scene and an action instance over
// them. The sprite is made only by tests that call makeSprite.
class ScreenActionInstance : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_TRUE(buildPackage({file(".as", "town", hallActions()), file(".mh4", "screen", spriteModel())}));
        scene = makeScene("town");
        ASSERT_NE(scene, nullptr);
        // The instance gets the address of hooks, so the values and the sprite a test puts there
        // later are still seen.
        instance = KzSceneActionData::createInstance(actions.findOrCreate("town"), *scene, &hooks);
    }
    void TearDown() override
    {
        // Users go before what they use: the sprite and the instance before the scene, and the
        // managers' resources after all three. Without makeSprite the pointer is null and the
        // delete does nothing.
        delete sprite;
        instance.reset();
        destroy(scene);
        actions.releaseAll();
        models.releaseAll();
        SceneFixture::TearDown();
    }
    void makeSprite()
    {
        sprite = Sprite::createInScene(false, models.findOrCreate("screen"), spriteHost, scene, "hall");
        ASSERT_NE(sprite, nullptr);
        ASSERT_TRUE(sprite->initialize(Pose{}));
        // Every element starts hidden, so a layer answers only after a test calls show().
        for (SpriteElementState& element : sprite->elements())
            element.flags &= ~SpriteElementState::kVisible;
        hooks.sprite = sprite;
    }
    // Only sets the flag: elements shown by earlier calls stay shown.
    void show(const std::string& element)
    {
        for (SpriteElementState& e : sprite->elements())
            if (sprite->elementName(e) == element)
                e.flags |= SpriteElementState::kVisible;
    }
    // Compares the whole record text, so a message with anything added does not match.
    bool logged(const std::string& text) const
    {
        const auto& records = log.records();
        return std::any_of(records.begin(), records.end(), [&](const LogRecord& r) { return r.text == text; });
    }

    SceneActionDataManager actions{db, context};
    ModelDataManager models{context};
    QuietSpriteHost spriteHost;
    Context hooks;
    Scene* scene = nullptr;
    Sprite* sprite = nullptr;
    std::unique_ptr<SceneActionInstance> instance;
};

TEST_F(ScreenActionInstance, SelectsExistingScreensAndReportsAStaleName)
{
    EXPECT_EQ(instance->screen(), nullptr); // none selected: silent
    EXPECT_FALSE(instance->selectScreen("attic"));
    EXPECT_TRUE(logged("Can't select screen [attic]: screen with specified name NOT exist"));
    ASSERT_TRUE(instance->selectScreen("hall"));
    // The count covers both selections above, so only one of them reached the hook.
    EXPECT_EQ(hooks.switches, 1);
    ASSERT_NE(instance->screen(), nullptr);
    EXPECT_EQ(instance->screen()->actions.size(), 4u);

    // Unlike selectScreen, this stores the name without checking it; the mismatch comes out when
    // screen() looks it up.
    instance->setCurrentScreen("gone");
    EXPECT_EQ(instance->screen(), nullptr);
    EXPECT_TRUE(logged("Current selected screen is invalid: Maybe screens structure changed?"));
    // A null name is a valid choice: it clears the selection and leaves an empty name, not a null
    // one.
    EXPECT_TRUE(instance->selectScreen(nullptr));
    EXPECT_STREQ(instance->currentScreen(), "");

    // Pushing works with no screen selected.
    EXPECT_TRUE(instance->push());
    EXPECT_TRUE(instance->pushed());
    EXPECT_TRUE(instance->pop());
    EXPECT_FALSE(instance->pushed());
}

// "spr:door" answers while any "door=" element is shown; "spr:door=open" needs exactly that
// element; a name no element matches is reported and inactive.
TEST_F(ScreenActionInstance, SpriteLinkedLayersFollowTheirElements)
{
    makeSprite();
    // The object is the part between ':' and '=', so "door" serves both door layers and "gate"
    // both gate layers. Left at -1, they would be inactive whatever the sprite showed.
    for (const char* object : {"door", "gate"})
        hooks.values[object] = 0;
    ASSERT_TRUE(instance->selectScreen("hall"));
    // The door layers miss because their elements are hidden, the gate layers because no element
    // bears their name; only the latter are reported.
    EXPECT_EQ(instance->hitTest(255, 191), -1);
    EXPECT_TRUE(logged("Expected 1:N linked sprite with name [gate=???]"));
    EXPECT_TRUE(logged("Expected full 1:1 linked sprite [gate=shut] for layer [spr:gate=shut]"));

    show("door=shut");
    EXPECT_EQ(instance->hitTest(255, 191), 0); // spr:door
    // "door=shut" is still shown, so layers 0 and 1 both answer now and the equal order is settled
    // by name.
    show("door=open");
    EXPECT_EQ(instance->hitTest(255, 191), 1); // spr:door=open, the later name
    // Both elements are still shown, but the quest value alone switches the layers off.
    hooks.values["door"] = -1;
    EXPECT_EQ(instance->hitTest(255, 191), -1);
}

// Export writes the named resource's ".as" form; a resource that cannot be loaded is reported.
TEST_F(ScreenActionInstance, ExportWritesTheCompiledFormOfALoadableResource)
{
    MemoryStream out;
    const std::vector<uint8_t> file = hallActions();
    // The returned count is the size of the whole record, and the bytes match the packed file
    // exactly.
    ASSERT_EQ(actions.exportResource(out, "town"), int32_t(file.size()));
    EXPECT_EQ(bytesOf(out), file);
    MemoryStream none;
    EXPECT_EQ(actions.exportResource(none, "attic"), -1);
    EXPECT_TRUE(logged("Can't export to file screen actions resource [attic]"));
    EXPECT_EQ(actions.loadResource(none, "town", 0), -1);
}

// The save: u16 name length + name, u32 flags, s32 cursor, the second value, the first.
TEST_F(ScreenActionInstance, StateIsSavedFieldByFieldAndReadingLeavesItUnpushed)
{
    ASSERT_TRUE(instance->selectScreen("hall"));
    ASSERT_TRUE(instance->push());
    // The expected flags below also hold kPushed, so setting other flags must not drop the mark
    // left by push().
    instance->setFlags(SceneActionInstance::kShow | SceneActionInstance::kDrawing);
    instance->setCursor(7);
    Bytes expected;
    expected.u16(4).text("hall").u32(SceneActionInstance::kPushed | SceneActionInstance::kShow |
                                       SceneActionInstance::kDrawing);
    // The cursor is 7; the other two values were never set here and are written as -1.
    expected.i32(7).i32(-1).i32(-1);
    MemoryStream out;
    ASSERT_EQ(instance->writeState(out), int32_t(expected.data.size()));
    EXPECT_EQ(bytesOf(out), expected.data);
    ASSERT_TRUE(instance->pop());

    Bytes saved;
    // Distinct numbers for the last three fields would expose a swap between them on reading or
    // writing.
    saved.u16(4).text("hall").u32(SceneActionInstance::kPushed | SceneActionInstance::kDrawingOff).i32(3).i32(5).i32(6);
    MemoryStream in = saved.stream();
    SceneActionInstance loaded(*scene, &actions.findOrCreate("town"), &hooks);
    ASSERT_EQ(loaded.readState(in), int32_t(saved.data.size()));
    EXPECT_STREQ(loaded.currentScreen(), "hall");
    // kPushed is dropped on reading, while kDrawingOff passes through.
    EXPECT_EQ(loaded.flags(), SceneActionInstance::kDrawingOff);
    EXPECT_EQ(loaded.cursor(), 3);
    MemoryStream again;
    ASSERT_GT(loaded.writeState(again), 0);
    EXPECT_EQ(bytesOf(again), Bytes().u16(4).text("hall").u32(SceneActionInstance::kDrawingOff).i32(3).i32(5).i32(6).data);

    Bytes tooLong;
    tooLong.u16(128).text(std::string(128, 'a')).u32(0).i32(0).i32(0).i32(0);
    MemoryStream longIn = tooLong.stream();
    EXPECT_LT(loaded.readState(longIn), 0);
    // The refused read leaves the name loaded before it in place.
    EXPECT_STREQ(loaded.currentScreen(), "hall");
    // The setter takes a name of 128 characters; it is the write that refuses it, so the length is
    // not checked until saving.
    loaded.setCurrentScreen(std::string(128, 'a'));
    MemoryStream refused;
    EXPECT_LT(loaded.writeState(refused), 0);
}

// The frame's sweep spares the data of a pushed instance; once its scene is popped the data
// goes, and the current screen is found again by name when next asked for.
TEST_F(ScreenActionInstance, TheSweepReleasesTheDataOfAPoppedScene)
{
    FrameTimeStep second;
    // Each sweep is told that a full second has passed.
    second.real.step = 1.0;
    ASSERT_TRUE(instance->selectScreen("hall"));
    ASSERT_TRUE(instance->push());
    // The entry outlives its data, so this reference can still be checked after the sweep has
    // released it.
    const ResourceEntry<KzSceneActionData>& entry = actions.findOrCreate("town").entry();
    // Three sweeps spare the data while the instance is pushed; after pop() a single one is enough
    // to release it.
    for (int i = 0; i < 3; ++i)
        actions.collectGarbage(second);
    EXPECT_TRUE(entry.has(ResourceEntryBase::HEADER_LOADED));
    ASSERT_TRUE(instance->pop());
    actions.collectGarbage(second);
    EXPECT_FALSE(entry.has(ResourceEntryBase::HEADER_LOADED));
    EXPECT_EQ(entry.data(), nullptr);
    // The instance keeps only the name "hall" across the release, and asking for the screen brings
    // the four layers back.
    ASSERT_NE(instance->screen(), nullptr);
    EXPECT_EQ(instance->screen()->actions.size(), 4u);
}

} // namespace
} // namespace qm::test
