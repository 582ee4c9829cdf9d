/*
 * Supplies the surroundings for character tests: a fake world that answers the first-person and
 * eye questions, and a model world that keeps posted script events as text. SetUp installs both
 * once the base fixture is ready. A test then places a model, calls character() on it and drives
 * the controller it gets back.
 */
#pragma once

#include "ControllerFixture.h"
#include "control/Character.h"
#include "control/CharacterWorld.h"
#include "model/ModelWorld.h"

#include <string>
#include <vector>

namespace qm::test {

// The events a model's controller posts, as "label: handler arg...".
class EventLog : public ModelWorld {
public:
    void postScriptEvent(const char* event, const std::vector<std::string>& args, const char* label) override
    {
        std::string line = std::string(label) + ": " + event;
        for (const std::string& a : args)
            line += " " + a;
        posted.push_back(line);
    }
    std::vector<std::string> posted;
};

// First person on demand, with an eye looking down `look` (its third row is -look).
class FakeCharacterWorld : public CharacterWorld {
public:
    bool firstPerson(const Model&) override { return fps; }
    bool eyePose(double, Pose& out) override
    {
        out = Pose{};
        out.rotation.row[2] = look * -1.0f;
        return true;
    }
    bool fps = false;
    Vector3 look{0.0f, 0.0f, -1.0f};
};

class CharacterFixture : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        host.worldOverride = &events;
        setCharacterWorld(&world);
    }
    void TearDown() override
    {
        // Models go first, so that their controllers end while the character world is still set.
        models.clear();
        setCharacterWorld(nullptr);
        ControllerFixture::TearDown();
    }
    Character& character(Model& model)
    {
        // The reference cast throws std::bad_cast if the factory made a controller of another
        // class.
        EXPECT_TRUE(model.createController(ModelController::CHARACTER));
        return dynamic_cast<Character&>(*model.controller());
    }

    EventLog events;
    FakeCharacterWorld world;
};

} // namespace qm::test
