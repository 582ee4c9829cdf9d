#pragma once

#include "script/ScriptReferable.h"

#include <cstdint>

namespace qm {

// Speeds of the cursor and the look, and the button timing (script class "InputSetup").
struct InputSetup : ScriptReferable<InputSetup> {
    static constexpr const char* kClassName = "InputSetup";

    float cursorSpeedX = 0.8f;
    float cursorSpeedY = 0.8f;
    float lookSpeedX = 0.25f;
    float lookSpeedY = 0.25f;
    float wheelSpeed = 0.25f;
    int32_t invertY = 0;
    float buttonHoldLimit = 0.5f; // seconds: long hold and the double-tap window
    float buttonRepeatPeriod = 0.5f; // seconds between auto-repeats
    float reserved = 0.5f;
};

} // namespace qm
