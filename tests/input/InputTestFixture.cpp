/*
 * Implements the test doubles and the fixture that owns a manager on the scripted backend. SetUp()
 * wires the backend, hooks and default bindings but opens nothing; a test calls start() when its
 * devices are arranged, and then steps a clock of its own with frame().
 */
#include "InputTestFixture.h"

#include <algorithm>
#include <cstdio>

namespace qm::test {

void RecordingController::look(float dx, float dy, float dz)
{
    char text[96];
    // %g drops trailing zeros, so 2.5 and -1 print as such; a negative zero would print as -0 and
    // differ from 0.
    std::snprintf(text, sizeof text, "look(%g,%g,%g)", dx, dy, dz);
    calls.push_back(text);
}

std::optional<Pose> TestHooks::mainCharacterPose() const
{
    if (!scene || !character)
        return std::nullopt;
    return Pose{};
}

InputController* TestHooks::mainController()
{
    ++lookups;
    return scene && character ? &controller : nullptr;
}

void InputTest::SetUp()
{
    auto scripted = std::make_unique<input::ScriptedInput>();
    // The raw pointer is kept before ownership moves to the manager, and stays usable while the
    // manager holds the backend.
    system = scripted.get();
    manager.useSystem(std::move(scripted));
    auto testHooks = std::make_unique<TestHooks>();
    hooks = testHooks.get();
    manager.setHooks(std::move(testHooks));
    manager.setFixedClock(true);
    devices = &manager.virtualDevices();
    devices->button.setDefaultBindings();
    time.real.time = 1.0; // a tap time of 0 means "none": start the clock past it
}

void InputTest::TearDown()
{
    manager.shutdown();
}

bool InputTest::start()
{
    return manager.init();
}

void InputTest::frame()
{
    time.real.time += step;
    time.real.step = step;
    system->setTime(uint32_t(time.real.time * 1000.0));
    manager.update(time);
}

void InputTest::frames(int count)
{
    for (int i = 0; i < count; ++i)
        frame();
}

void InputTest::runUntil(double seconds)
{
    // The small tolerance makes up for rounding in the repeatedly added step, which could
    // otherwise cost the last frame.
    while (time.real.time + step <= seconds + 1e-9)
        frame();
}

void InputTest::setMode(int32_t mode)
{
    hooks->mode = mode;
    manager.syncToCameraMode();
}

void InputTest::nameAllHandlers()
{
    for (int32_t i = 0; i < kHandlerSlotCount; ++i)
        devices->button.handler(i) = handlerSlotNames()[size_t(i)];
}

bool InputTest::logged(const std::string& text) const
{
    const std::vector<std::string> texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace qm::test
