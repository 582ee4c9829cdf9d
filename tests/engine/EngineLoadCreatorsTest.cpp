// The engine's creators of saved objects refuse with their kind's message, and the repository
// refuses a saved movie, which fails the whole restore.
#include "core/stream/MemoryStream.h"
#include "engine/EngineLoadCreators.h"
#include "game/TriggerStatic.h"
#include "scene/Scene.h"
#include "objects/TestObjects.h"
#include "physics/PhysicsTrigger.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm::test {
namespace {

// Drives the creators that a restore uses to make objects, with good and bad arguments, and
// compares the returned pointer with the last logged text. The fixture's repository is made
// current first, so that objects built with a plain new belong to it and can serve as parents by
// id. The creators work on that same repository, and the log capture keeps what they refuse. The
// last test goes the longer way: it writes the repository to a stream, alters one byte and reads
// the stream back through the creators.
class LoadCreators : public ::testing::Test {
protected:
    void SetUp() override { ObjectRepository::setCurrent(&objects); }
    void TearDown() override
    {
        // The objects are released while the repository is still current, so a destructor that
        // asks for the current repository finds one. Only then is it detached.
        std::recursive_mutex soundLock;
        objects.releaseAll(soundLock);
        ObjectRepository::setCurrent(nullptr);
    }

    // Declared before the creators because they are built from a reference to it: members are
    // constructed in this order and destroyed in reverse.
    ObjectRepository objects;
    EngineLoadCreators creators{objects};
    LogCapture log;
};

TEST_F(LoadCreators, EachKindRefusesWithItsMessage)
{
    const int32_t scene = (new TestObject(GO_SCENE, "island"))->id();
    // A live object of the wrong kind: its id resolves, yet the model creator must refuse it as a
    // parent with the same text as id 0.
    const int32_t notScene = (new TestObject(GO_MODEL, "rock", scene))->id();
    // Each call waits in a lambda until the loop runs it, so the last log text belongs to the case
    // being checked. Cases with the valid scene id get past the parent check and meet the next
    // refusal: model [hero] can't find its parent scene with id 0, and can't be created with the
    // scene's id.
    const struct {
        const char* what;
        std::function<GameObject*()> create;
        const char* message;
    } cases[] = {
        {"particle without scene", [&] { return creators.createParticleForLoading("fx", 0); },
         "Can't find parent scene for particle [fx]"},
        {"model without scene", [&] { return creators.createModelForLoading("hero", 0); },
         "Can't find parent scene for model [hero]"},
        {"model under a model", [&] { return creators.createModelForLoading("hero", notScene); },
         "Can't find parent scene for model [hero]"},
        {"model of no data", [&] { return creators.createModelForLoading("hero", scene); },
         "Can't create model [hero] for loading"},
        {"physics model without physics", [&] { return creators.createPhysicsModelForLoading("hull"); },
         "Can't create physics model [hull] for loading"},
        {"scene without scene data", [&] { return creators.createSceneForLoading("town"); },
         "Can't create scene [town] for loading"},
        {"sound without sound system", [&] { return creators.createSoundForLoading("bell", 1, 0); },
         "Can't create new sound instance [bell] for loading"},
        {"light without scene", [&] { return creators.createLightForLoading("lamp", 77); },
         "Can't find parent scene for light [lamp]"},
        {"light of no data", [&] { return creators.createLightForLoading("lamp", scene); },
         "Can't create light [lamp] for loading"},
        {"sprite without scene", [&] { return creators.createSpriteForLoading("leaf", 0); },
         "Can't find parent scene for sprite [leaf]"},
        {"grid without scene", [&] { return creators.createGridForLoading("walk", 0); },
         "Can't find parent scene for grid [walk]"},
        {"dialog without scene", [&] { return creators.createDialogForLoading("demo.intro", 0); },
         "Can't find parent scene for dialog [demo.intro]"},
        {"dialog without dialog data", [&] { return creators.createDialogForLoading("demo.intro", scene); },
         "Can't create dialog [demo.intro] for loading"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.create(), nullptr);
        // Calling back() on an empty vector is undefined, so a creator that logs nothing has to
        // end the test here.
        ASSERT_FALSE(log.texts().empty());
        EXPECT_EQ(log.texts().back(), c.message);
    }
}

// Kind 5: a static trigger of the parent scene, its state to come; no parent scene or
// another trigger type is refused on the system channel.
TEST_F(LoadCreators, SavedTriggersAreStaticTriggersOfTheirScene)
{
    auto* island = new Scene("island");
    // Has the scene kind but is not a Scene object. The trigger creator refuses it exactly as it
    // refuses id 0, so the kind value alone does not make a valid parent.
    const int32_t other = (new TestObject(GO_SCENE, "stand-in"))->id();
    EXPECT_EQ(creators.createTriggerForLoading("island.door", 0, 0), nullptr);
    EXPECT_EQ(log.texts().back(), "Can't find parent scene for trigger [island.door] for loading");
    EXPECT_EQ(creators.createTriggerForLoading("island.door", 0, other), nullptr);
    EXPECT_EQ(log.texts().back(), "Can't find parent scene for trigger [island.door] for loading");
    EXPECT_EQ(creators.createTriggerForLoading("island.door", 1, island->id()), nullptr);
    EXPECT_EQ(log.texts().back(), "Invalid trigger type [island.door] for loading");

    GameObject* made = creators.createTriggerForLoading("island.door", 0, island->id());
    // The cast gives null both for a refused creation and for an object of another class, so the
    // one assertion below covers both.
    auto* trigger = dynamic_cast<TriggerStatic*>(made);
    ASSERT_NE(trigger, nullptr);
    EXPECT_STREQ(trigger->name(), "island.door");
    EXPECT_EQ(trigger->parentSceneId(), island->id());
    EXPECT_EQ(trigger->kind(), GO_TRIGGER);
}

TEST_F(LoadCreators, APhysicsTriggerIsMadeEmptyUnderItsName)
{
    GameObject* made = creators.createPhysicsTriggerForLoading("gate");
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->kind(), GO_PHYSICS_TRIGGER);
    auto* trigger = static_cast<PhysicsTrigger*>(made);
    EXPECT_STREQ(trigger->name(), "gate");
    EXPECT_EQ(trigger->triggerHandle(), 0u);
    EXPECT_EQ(trigger->actor(), nullptr);
    EXPECT_FALSE(trigger->isPushed());
    // The creator must also have registered the object: a lookup by its id gives the same pointer.
    EXPECT_EQ(objects.find(trigger->id()), made);
}

TEST_F(LoadCreators, ASavedMovieFailsTheRead)
{
    // Movies are never written: the record of a saved sound is turned into a movie's.
    new TestObject(GO_SOUND, "intro");
    MemoryStream saved;
    ASSERT_GT(objects.write(saved), 0);
    std::recursive_mutex soundLock;
    // The repository is emptied before the read, so the restore starts from the stream alone.
    objects.releaseAll(soundLock);
    const std::string bytes(reinterpret_cast<const char*>(saved.data()), size_t(saved.size()));
    const size_t name = bytes.find("intro");
    ASSERT_NE(name, std::string::npos);
    // Steps back from the name's first letter to the start of its record: one byte of kind and
    // four fields of four bytes make 17. With the name at offset 40 the kind is at 23. A change of
    // the record layout has to be followed here.
    const size_t kind = name - 17; // kind, parent, id, parameter, name length
    saved.data()[kind] = uint8_t(GO_MOVIE);
    saved.setPosition(0);
    RecordingSession session;
    EXPECT_LT(objects.read(saved, creators, session), 0);
    const std::vector<std::string> texts = log.texts();
    // Searched for in the whole log and not at its end, so the check holds whether or not the
    // failing read logs more afterwards.
    EXPECT_NE(std::find(texts.begin(), texts.end(), " Invalid game object type. Load stream corrupted"), texts.end())
        << ::testing::PrintToString(texts);
}

} // namespace
} // namespace qm::test
