/*
 * Holds the text tables for the animation state values, where an entry's position is the value
 * itself, and converts action values to names and back.
 */
#include "control/AnimationStateNames.h"

#include <cstring>

namespace qm {

const char* const AnimationStateNames::kStance[3] = {"crouch", "stand", "stand_item"};
const char* const AnimationStateNames::kMovement[7] = {"idle", "rotate", "walk", "run", "jump", "fall", "land"};
const char* const AnimationStateNames::kDirection[9] = {"none",    "fw",       "bk",      "left",    "right",
                                                        "fw+left", "fw+right", "bk+left", "bk+right"};
const char* const AnimationStateNames::kLook[3] = {"high", "middle", "low"};
// The length 14 is repeated as the bound in action() and findAction(), so a longer table needs
// both changed too.
const char* const AnimationStateNames::kAction[14] = {"none",   "open",   "knock", "glass",      "pick",
                                                      "greeting", "sign", "look",  "speak",      "listen",
                                                      "take_floor", "take_table", "take_up", "open_door"};
const char* const AnimationStateNames::kEvents[3] = {"onmovedone", "onbeforemovedone", "onactiondone"};

const char* AnimationStateNames::action(int32_t index)
{
    return index >= 0 && index < 14 ? kAction[index] : "invalid";
}

// Compares exactly, case included, and needs a non-null name; "pick" gives 4.
int32_t AnimationStateNames::findAction(const char* name)
{
    for (int32_t i = 0; i < 14; ++i)
        if (std::strcmp(kAction[i], name) == 0)
            return i;
    return -1;
}

} // namespace qm
