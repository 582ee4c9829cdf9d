#pragma once

#include "input/ButtonTable.h"
#include "input/InputVirtualButtonValue.h"
#include "script/ScriptReferable.h"

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class FreeCamera;
class InputHooks;
struct InputModes;
struct InputSetup;
class IniFile;
class StreamReader;
class StreamWriter;

// The 60 virtual buttons: the key handler, the per-frame tick and the dispatcher that
// posts the buttons' script handlers and drives the main controller or the free camera
// (script class "InputButton"). Times are real-clock seconds, so a paused game stretches
// neither holds nor double taps. Game-loop thread only.
class InputVirtualButton : public ScriptReferable<InputVirtualButton> {
public:
    static constexpr const char* kClassName = "InputButton";
    static constexpr uint32_t kLAlt = 2, kLShift = 4, kLControl = 8, kRAlt = 16, kRShift = 32, kRControl = 64;
    enum Event : int32_t { Press = 0, DoublePress = 1, Release = 2, Hold = 3 };

    InputVirtualButton(const InputSetup& setup, InputHooks& hooks, FreeCamera* freeCamera);

    void onKey(int32_t code, bool down, double now);
    void tick(double now);
    void dispatch(Event event, int32_t button, double now);
    void scrollWheel(float value);
    void resetStates();
    void setDefaultBindings();

    // The "keys" section: name_0 and name_1 per button.
    void writeBinding(IniFile& config, const char* section, int32_t button) const;
    void readBinding(IniFile& config, const char* section, int32_t button);

    InputVirtualButtonValue& value(int32_t button) { return values_[size_t(button)]; }
    const InputVirtualButtonValue& value(int32_t button) const { return values_[size_t(button)]; }
    std::string& handler(int32_t slot) { return handlers_[size_t(slot)]; }
    const std::string& handler(int32_t slot) const { return handlers_[size_t(slot)]; }
    void setHooks(InputHooks& hooks) { hooks_ = &hooks; }
    InputHooks& hooks() const { return *hooks_; }

    // The part of a save game: reserved, catching, run flag, catchedButton, the handlers.
    void write(StreamWriter& out) const;
    // False when a field does not fit what is left or a name is too long.
    bool read(StreamReader& in);

    uint32_t modifiers = 0;
    uint8_t reserved = 0;
    double wheel = 0.0;
    bool run = false;
    bool catching = false;
    int32_t catchedButton = key::None;

private:
    void updateModifiers(int32_t code, bool down);
    void overlayTook(int32_t code, bool down, double now);
    void keyDown(InputVirtualButtonValue& v, int32_t button, double now);
    void keyUp(InputVirtualButtonValue& v, int32_t button, double now);
    void post(int32_t slot);
    void pressed(int32_t button, const InputModes& modes, double now);
    void special0(Event event, const InputModes& modes, double now);
    void movement(int32_t direction, bool start, const InputModes& modes, double now);
    void moveMode(bool on, const InputModes& modes, double now);
    void reapplyRun(const InputModes& modes, double now);
    void stopAutoMove(const InputModes& modes);
    void jump(const InputModes& modes);
    float holdLimit() const;

    std::array<InputVirtualButtonValue, kVirtualButtonCount> values_;
    const InputSetup* setup_;
    InputHooks* hooks_;
    FreeCamera* freeCamera_;
    std::array<std::string, kHandlerSlotCount> handlers_;
};

} // namespace qm
