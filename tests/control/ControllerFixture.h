/*
 * Lets tests create controllers on a placed model by installing the engine's controller factory
 * for the length of a test. The factory is set after the base fixture is up and removed before it
 * goes down. The helpers place the model, read back the captured log and build a time step.
 */
#pragma once

#include "ModelObjectFixture.h"
#include "control/ModelController.h"
#include "core/time/FrameTimeStep.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qm::test {

// A model "box" whose controllers come from the engine's factory.
class ControllerFixture : public ModelObjectFixture {
protected:
    void SetUp() override
    {
        ModelObjectFixture::SetUp();
        setModelControllerFactory(&createModelController);
    }
    void TearDown() override
    {
        setModelControllerFactory(nullptr);
        ModelObjectFixture::TearDown();
    }

    Model& box(const Pose& pose = Pose{}) { return place(chest(), "box", pose); }

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const LogRecord& r : log.records())
            out.push_back(r.text);
        return out;
    }
    // The whole text must match, and a second identical message fails the check just as a missing
    // one does.
    bool loggedOnce(const std::string& text) const
    {
        const auto all = texts();
        return std::count(all.begin(), all.end(), text) == 1;
    }

    // One step of the game clock.
    static FrameTimeStep stepAt(double time, double step)
    {
        FrameTimeStep s;
        s.game.time = time;
        s.game.step = step;
        return s;
    }
};

} // namespace qm::test
