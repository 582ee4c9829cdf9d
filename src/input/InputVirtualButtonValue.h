#pragma once

#include "input/KeyCodes.h"
#include "script/ScriptReferable.h"

#include <cstdint>

namespace qm {

// One virtual button: its two key bindings, option flags and press state
// (script class "InputButtonValue").
struct InputVirtualButtonValue : ScriptReferable<InputVirtualButtonValue> {
    static constexpr const char* kClassName = "InputButtonValue";

    bool boundTo(int32_t code) const { return action0 == code || action1 == code; }
    bool bound() const { return action0 != key::None || action1 != key::None; }
    // Bindings none and the press state cleared; the flags stay.
    void clear();
    void clearState();

    int32_t action0 = key::None;
    int32_t action1 = key::None;
    uint16_t flags = 0;
    bool held = false;
    bool down = false;
    double lastTap = 0.0; // real-clock seconds of a first tap waiting for a second, 0 for none
    double pressTime = 0.0; // the last key-down; also the auto-repeat clock
};

} // namespace qm
