#pragma once

#include <cstdint>

namespace qm {

// The names of the animation control state's values, as controllers report them and
// scripts give them.
struct AnimationStateNames {
    static const char* const kStance[3];
    static const char* const kMovement[7];
    static const char* const kDirection[9];
    static const char* const kLook[3];
    static const char* const kAction[14];
    static const char* const kEvents[3];

    // "invalid" outside 0..13.
    static const char* action(int32_t index);
    // The index of a lower-case action name, -1 when none.
    static int32_t findAction(const char* name);
};

} // namespace qm
