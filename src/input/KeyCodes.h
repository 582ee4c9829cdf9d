#pragma once

#include <cstdint>
#include <span>

namespace qm {

// Engine key codes (`INPUT_ACTIONS`): 0..153 name a key, button or axis; 154 is none.
namespace key {
constexpr int32_t MouseX = 0;
constexpr int32_t MouseY = 1;
constexpr int32_t JoystickX = 2;
constexpr int32_t JoystickY = 3;
constexpr int32_t Wheel = 4; // the mouse wheel and the joystick slider
constexpr int32_t FirstButton = 5; // codes from here on are key and button transitions
constexpr int32_t LControl = 135;
constexpr int32_t LAlt = 136;
constexpr int32_t LShift = 137;
constexpr int32_t RControl = 139;
constexpr int32_t RAlt = 140;
constexpr int32_t RShift = 141;
constexpr int32_t Last = 153;
constexpr int32_t None = 154;
constexpr int32_t NameCount = 155;
} // namespace key

// The device kinds of the device layer; the key tables are looked up by them.
enum class InputDeviceKind : int32_t { Mouse = 0, Keyboard = 1, Joystick = 2, Gamepad = 3, Driving = 4 };

// One record of a device table: a key code and the datum's offset in the device's data format.
struct KeyTableEntry {
    int32_t code;
    uint32_t offset;
    const char* name;
};

std::span<const KeyTableEntry> mouseKeyTable();
std::span<const KeyTableEntry> joystickKeyTable();
std::span<const KeyTableEntry> keyboardKeyTable();

// Fills the name table from the device tables (a later table wins); idempotent.
void buildKeyNames();
// The 155 names, index = code (154 "NONE"); built on first use.
std::span<const char* const> keyNames();
// The name of a code; "undefined" outside 0..154.
const char* keyName(int32_t code);
// The code of a device datum; None when the kind has no table or no record matches.
int32_t keyCodeFromOffset(int32_t kind, uint32_t offset);

} // namespace qm
