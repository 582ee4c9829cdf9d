#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/ScriptObjectRef.h"

namespace qm {

class DataStream;
class ScriptHost;

enum S_EVENT : int32_t {
    S_EVENT_MOUSE_OVER = 0,
    S_EVENT_MOUSE_OUT,
    S_EVENT_MOUSE_DOWN,
    S_EVENT_MOUSE_UP,
    S_EVENT_MOUSE1_DOWN,
    S_EVENT_MOUSE1_UP,
    S_EVENT_ACTION,
    S_EVENT_ACTION_OVER,
    S_EVENT_ACTION_OUT,
    S_EVENT_ACTION_LAYER_OVER,
    S_EVENT_ACTION_LAYER_OUT,
    S_EVENT_PICKER_OVER,
    S_EVENT_PICKER_OUT,
    S_EVENT_PLAY,
    S_EVENT_STOP,
    S_EVENT_RELEASE,
    S_EVENT_COUNT
};

// The 16 event-handler name slots of a script-visible object.
class ScriptEvents {
public:
    static const char* slotName(int32_t slot);
    static bool validSlot(int32_t slot) { return slot >= 0 && slot < S_EVENT_COUNT; }

    const std::string& get(int32_t slot) const;
    // A slot is filled once; refusals are logged and answer false.
    bool set(int32_t slot, const char* name, const ScriptObjectRef& owner);
    // Calls the slot's handler with the owner; an empty slot answers true.
    bool fire(ScriptHost& host, int32_t slot, const ScriptObjectRef& owner) const;
    void freeSlots();

    // 16 entries of u16 length and bytes. Bytes written or the first negative result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

private:
    std::array<std::string, S_EVENT_COUNT> slots_;
};

} // namespace qm
