#pragma once

#include "core/time/FrameTimeStep.h"
#include "input/InputController.h"
#include "input/InputHooks.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"
#include "platform/input/scripted/ScriptedInput.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::test {

// A controller that notes every call as "name(args)".
class RecordingController final : public InputController {
public:
    int32_t getType() const override { return type; }
    void look(float dx, float dy, float dz) override;
    void moveForward(bool on) override { note("moveForward", on); }
    void moveBack(bool on) override { note("moveBack", on); }
    void moveLeft(bool on) override { note("moveLeft", on); }
    void moveRight(bool on) override { note("moveRight", on); }
    void setRun(bool on) override { note("setRun", on); }
    void switchAutoMove(bool cancel) override { note("switchAutoMove", cancel); }
    void resetMovement() override { calls.push_back("resetMovement"); }

    void note(const char* name, bool on) { calls.push_back(std::string(name) + (on ? "(1)" : "(0)")); }

    int32_t type = 1;
    std::vector<std::string> calls;
};

// The game side of a test: a camera mode, an optional scene with a main character, and
// the posted script calls in order.
class TestHooks final : public InputHooks {
public:
    int32_t cameraMode() const override { return mode; }
    bool forcedMode() const override { return forced; }
    bool hasCurrentScene() const override { return scene; }
    std::optional<Pose> mainCharacterPose() const override;
    InputController* mainController() override;
    void postCall(const char* name) override { posted.push_back(name); }
    bool uiConsumesKey(int32_t, bool) override { return overlayTakes; }

    int32_t mode = 0;
    bool forced = false;
    bool scene = false;
    bool character = false;
    bool overlayTakes = false;
    int lookups = 0;
    RecordingController controller;
    std::vector<std::string> posted;
};

// A manager on the scripted backend with the default bindings, stepped by a fixed clock:
// each frame() advances the real clock by `step` seconds.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the devices; the backend's devices may be changed before.
    bool start();
    void frame();
    void frames(int count);
    // Runs frames until the real clock reaches the time (seconds since start).
    void runUntil(double seconds);
    // Sets the mode and lets the manager follow it.
    void setMode(int32_t mode);
    // Every handler slot posts its own name.
    void nameAllHandlers();
    void clearPosted() { hooks->posted.clear(); }
    const std::vector<std::string>& posted() const { return hooks->posted; }
    double now() const { return time.real.time; }
    std::vector<std::string> logTexts() const { return log.texts(); }
    bool logged(const std::string& text) const;

    LogCapture log;
    InputManager manager;
    input::ScriptedInput* system = nullptr;
    TestHooks* hooks = nullptr;
    InputVirtualDevices* devices = nullptr;
    FrameTimeStep time;
    double step = 0.05;
};

} // namespace qm::test
