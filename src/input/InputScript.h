#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A played input file: set-up lines for the devices present, then timed events, one a line.
//   init joystick attach <name> <type> <axes> <buttons>
//   init detach keyboard|mouse
//   <frame> key down|up <key name>
//   <frame> mouse move <dx> <dy>
//   <frame> mouse button <n> down|up
//   <frame> wheel <dz>
//   <frame> joystick <i> button <n> down|up
//   <frame> text "<UTF-8>"
//   <frame> focus lost|gained
// Frames count from the first game-loop frame; blank lines and lines starting with '#' are
// skipped.
struct InputScript {
    enum class Kind : uint8_t {
        AttachJoystick,
        DetachKeyboard,
        DetachMouse,
        Key,
        MouseMove,
        MouseButton,
        Wheel,
        JoystickButton,
        Text,
        Focus,
    };

    struct Entry {
        Kind kind = Kind::Key;
        uint32_t frame = 0;
        int32_t a = 0; // scan code, dx, button, dz, joystick index, joystick type
        int32_t b = 0; // dy, joystick button, axes
        int32_t c = 0; // joystick buttons
        bool on = false; // down, gained
        std::string text; // typed text, joystick name
        uint32_t line = 0;
    };

    std::vector<Entry> init;
    std::vector<Entry> events; // by frame; one frame's events in the file's order
};

// The script, or false with "line <n>: <what>" in error.
bool parseInputScript(std::string_view text, InputScript& out, std::string& error);

} // namespace qm
