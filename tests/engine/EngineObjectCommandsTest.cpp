// The engine's object commands refuse what they cannot act on with their messages: no
// scene, no object, or an object of a kind the command does not support.
#include "engine/EngineCore.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "objects/TestObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace qm::test {
namespace {

// Calls the engine's object commands in states where they must refuse, and checks both the
// returned value and the logged text. The fixture makes the engine's repository and its own log
// current, so ids of test objects resolve inside the commands and a message can be read straight
// after the call. The commands are tried first without a scene, then on a light and a model that
// are of the wrong kind for them; linking is also followed through to success. The last test needs
// no fixture, as its helpers work on numbers alone.
class EngineObjectCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's own log is made current in place of the engine's, so the messages land in
        // the records that last() reads.
        Log::setCurrent(&log);
        ObjectRepository::setCurrent(engine.objects.get());
    }
    void TearDown() override
    {
        std::recursive_mutex soundLock;
        // The tests create objects with new and never delete them; they end here, while the
        // repository and the log are still current. The log member is declared after the engine
        // and so is destroyed before it, which is why the current log has to be cleared by then.
        engine.objects->releaseAll(soundLock);
        ObjectRepository::setCurrent(nullptr);
        Log::setCurrent(nullptr);
    }
    // Eight upper-case digits with leading zeros, the form in which the messages show an id:
    // 0xABCD12 becomes 00ABCD12. With the terminator that is nine characters, which fit the
    // buffer.
    static std::string hex(uint32_t id)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", id);
        return text;
    }
    // Gives an empty string when nothing was logged, so a silent command fails the comparison and
    // back() is not called on an empty container.
    std::string last() const { return log.records().empty() ? std::string() : log.records().back().text; }

    EngineCore engine;
    Log log;
};

TEST_F(EngineObjectCommands, WithoutASceneEachCommandRefusesWithItsMessage)
{
    // Results of several types are turned into text so that one table can hold them: a refused
    // bool or id reads 0 and a failed search -1. Where a command returns a pointer, its comparison
    // with nullptr is printed, so 1 means null. The calls wait in lambdas, because the last
    // message has to be read right after each one.
    const struct {
        const char* what;
        std::function<std::string()> run;
        const char* answer;
        const char* message;
    } cases[] = {
        {"name of no list", [&] { return engine.enumObjectName(0, 1); }, "INVALID", "Can't enum  obj name for index [0]"},
        {"find of no list", [&] { return std::to_string(engine.enumObjectFind("HERO", 5)); }, "-1",
         "Can't enum  obj find [HERO]: requested type is empty"},
        {"waypoint", [&] { return std::to_string(engine.enumObjectFind("door", 14)); }, "-1",
         "Can't search waypoints: Create scene first"},
        {"main character", [&] { return std::to_string(engine.mainCharacter()); }, "0",
         "Can't get main character: load scene first"},
        {"main controller", [&] { return std::to_string(engine.mainController() == nullptr); }, "1",
         "Can't get main character: load scene first"},
        {"set main character", [&] { return std::to_string(engine.setMainCharacter("hero")); }, "0",
         "Can't set main character to object [hero]: Object NOT found"},
        {"set main character id", [&] { return std::to_string(engine.setMainCharacterId(7)); }, "0",
         "Can't set main character: load scene first"},
        {"customize", [&] { return std::to_string(engine.customizeElement(0, nullptr, false)); }, "0",
         "Can't customize zero object"},
        {"teleport", [&] { return std::to_string(engine.teleport(0, "door", 1.0f)); }, "0",
         "Can't teleport zero object"},
        {"reset", [&] { return std::to_string(engine.resetObject(0)); }, "0", "Can't reset zero object"},
        {"play", [&] { return std::to_string(engine.setObjectPlay(0, true)); }, "0",
         "Can't change play for zero object"},
        {"link", [&] { return std::to_string(engine.linkObjects(nullptr, 0, 0, "hand")); }, "0",
         "Can't link game objects: set slave model first"},
        {"animation", [&] { return std::to_string(engine.playAnimationSequence(0x1234, 0, "walk")); }, "0",
         "Can't play animation on Zero object"},
        {"voice", [&] { return std::to_string(object_voice(0xABCD12, "hello")); }, "0",
         "object_voice: Can't find model link [00ABCD12] object"},
        {"test voice", [&] { return std::to_string(test_voice(7)); }, "0",
         "test_voice: Can't find model link [00000007] object"},
        {"stop voice", [&] { return std::to_string(stop_voice(0)); }, "0",
         "stop_voice: Can't find model link [00000000] object"},
        {"sprite", [&] { return std::to_string(engine.findSprite("door", true)); }, "0",
         "Can't find game sprite with name [door]"},
        {"play sound", [&] { return std::to_string(engine.playSceneSound(0, "bell", "bell", 0)); }, "0",
         "can't play sound [bell]: Sound not created"},
        {"light set", [&] { return std::to_string(engine.setSceneLightSet("gate", "night", 0)); }, "0",
         "Can't set scene lightset: Create scene first"},
        {"physics", [&] { return std::to_string(engine.setScenePhysicsVisible(nullptr, false)); }, "0",
         "Can't change scene physics elements visibility: Create scene first"},
        {"catch aim", [&] { return std::to_string(engine.catchAim()); }, "0",
         "Can't update current scene aim point: load scene first"},
        {"align aim", [&] { return std::to_string(engine.alignAim("door")); }, "0",
         "Can't align current scene aim point: load scene first"},
        {"waypoint of kind", [&] { return std::to_string(engine.findWaypointOfKind(0, "aimPoint", true) == nullptr); },
         "1", "Can't search waypoints: Create scene first"},
        {"named point", [&] { return std::to_string(engine.findWaypoint("door", true) == nullptr); }, "1",
         "Can't search waypoints: Create scene first"},
        {"rain map", [&] { return std::to_string(engine.generateRainMap()); }, "0",
         "Can't generate rain map: load scene first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.answer);
        EXPECT_EQ(last(), c.message);
    }
    // The next two calls must fail without a message. The record count is kept for this, because
    // last() could not tell silence from an older text.
    const size_t quiet = log.records().size();
    EXPECT_EQ(engine.findSprite(nullptr, true), 0u); // no current screen: nothing to name
    EXPECT_EQ(engine.resolveDialogAlias("guard"), 0u);
    EXPECT_EQ(log.records().size(), quiet);
    EXPECT_EQ(engine.actionUnderCursor(), -1);
    EXPECT_FALSE(engine.customizeByName(1, "lamp", false)); // no list without a scene
}

TEST_F(EngineObjectCommands, KindsACommandDoesNotSupportAreNamedInTheRefusal)
{
    // The two objects take turns as the wrong kind: teleport and customize refuse the light, play
    // and reset refuse the model. The messages give the kind in words and the object's name, so
    // the id was resolved before the refusal.
    auto* light = new TestObject(GO_LIGHT, "lamp");
    auto* model = new TestObject(GO_MODEL, "hero");
    EXPECT_FALSE(engine.teleport(makeObjectHandle(light), "door", 0.0f));
    EXPECT_EQ(last(), "Object type [light] (lamp) not support teleport command");
    EXPECT_FALSE(engine.setObjectPlay(makeObjectHandle(model), true));
    EXPECT_EQ(last(), "Object type [model] (hero) not support customize command");
    EXPECT_FALSE(engine.resetObject(makeObjectHandle(model)));
    EXPECT_EQ(last(), "Object type [model] (hero) not support reset command");
    EXPECT_FALSE(engine.customizeElement(makeObjectHandle(light), nullptr, true));
    EXPECT_EQ(last(), "Object type [light] (lamp) not support customize command");
    // A model's commands refuse an object of another kind as no model at all.
    EXPECT_FALSE(object_voice(makeObjectHandle(light), "hello"));
    // Ids are given out at run time, so the expected text is built from the handle. The light does
    // exist, but the command answers just as it does for an id that leads nowhere.
    EXPECT_EQ(last(), "object_voice: Can't find model link [" + hex(makeObjectHandle(light)) + "] object");
    // Channel 3 is a valid one, so the refusal is about the object's kind, with the same text that
    // the unknown id 0x1234 gets in the table.
    EXPECT_FALSE(engine.playAnimationSequence(makeObjectHandle(light), 3, "blink"));
    EXPECT_EQ(last(), "Can't play animation on Zero object");

    // Master 0 clears the slave's link.
    EXPECT_TRUE(engine.linkObjects(nullptr, makeObjectHandle(model), makeObjectHandle(light), nullptr));
    // The link to the light is made so that the later call has something to clear; without it, a
    // target of 0 would prove nothing.
    EXPECT_NE(model->link().target(), 0u);
    // The rotation is the zero matrix and not the identity: 9 + 3 numbers, all of them 0. A
    // comparison with an identity pose would fail.
    EXPECT_EQ(model->link().offset(), (Pose{Matrix3{{Vector3{}, Vector3{}, Vector3{}}}, Vector3{}})); // twelve zeros
    // A bone name passed together with master 0 is not kept: the bone is empty afterwards, like
    // the target.
    EXPECT_TRUE(engine.linkObjects(nullptr, makeObjectHandle(model), 0, "hand"));
    EXPECT_EQ(model->link().target(), 0u);
    EXPECT_TRUE(model->link().bone().empty());
}

TEST(EngineCommandHelpers, MaskCellsAndPackedColours)
{
    // Both outputs start at -1, which differs from the expected cells, so one that was never
    // written shows up.
    int32_t column = -1;
    int32_t row = -1;
    // The results fit a division by 4 with the fraction dropped: 1023 / 4 = 255.75 gives column
    // 255, and 767 / 4 = 191.75 gives row 191.
    actionMaskCell(1023.0f, 767.0f, column, row);
    EXPECT_EQ(column, 255);
    EXPECT_EQ(row, 191);
    // Blue starts at 1 because its expected result is 0; a start at 0 would hide an output that
    // was never written.
    float r = 0, g = 0, b = 1;
    // Red comes from the high byte and blue from the low one. 0xFF8000 splits into 255, 128 and 0,
    // and each is divided by 255, which gives 1, about 0.502 and 0.
    EXPECT_TRUE(unpackColorRgb(0xFF8000, r, g, b));
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 128.0f / 255.0f);
    EXPECT_EQ(b, 0.0f);
}

} // namespace
} // namespace qm::test
