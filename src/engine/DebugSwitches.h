#pragma once

#include <cstdint>

namespace qm {

class IniFile;

// One debug switch: a boolean key of the section "debug" and its bit.
struct DebugSwitch {
    const char* key;
    uint64_t bit;
    bool defaultValue;
};

// In the order they are read.
inline constexpr DebugSwitch kDebugSwitches[] = {
    {"input_log", 0x0020, true},
    {"resource_log", 0x0001, true},
    {"script_call_log", 0x0002, true},
    {"quest_log", 0x0004, true},
    {"disable_script_msg", 0x0008, true},
    {"character_animator_log", 0x0010, true},
    {"triggers_log", 0x0040, true},
    {"camera_log", 0x0080, true},
    {"actions_log", 0x0100, true},
    {"controller_log", 0x0200, true},
    {"physics_log", 0x0400, true},
    {"sound_log", 0x0800, true},
    {"animation_event", 0x00100000, false},
};

enum DebugFlag : uint64_t {
    DEBUG_RESOURCE_LOG = 0x0001,
    DEBUG_SCRIPT_CALL_LOG = 0x0002,
    DEBUG_QUEST_LOG = 0x0004,
    DEBUG_SCRIPT_MSG = 0x0008,
    DEBUG_CHARACTER_ANIMATOR_LOG = 0x0010,
    DEBUG_INPUT_LOG = 0x0020,
    DEBUG_TRIGGERS_LOG = 0x0040,
    DEBUG_CAMERA_LOG = 0x0080,
    DEBUG_ACTIONS_LOG = 0x0100,
    DEBUG_CONTROLLER_LOG = 0x0200,
    DEBUG_PHYSICS_LOG = 0x0400,
    DEBUG_SOUND_LOG = 0x0800,
    DEBUG_ANIMATION_EVENT = 0x00100000,
};

// Clears the flags, then reads every switch of the configuration in order; each one
// that reads true is logged as "Enabled flag [debug]<key>.".
uint64_t readDebugSwitches(IniFile& config);

} // namespace qm
