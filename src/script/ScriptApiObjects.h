#pragma once

#include "script/ScriptEvents.h"

#include <cstdint>

namespace qm {

class DataStream;

// A part of the host's save state kept by a higher layer (the trigger script object).
class ScriptStatePart {
public:
    virtual ~ScriptStatePart() = default;
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
};

// The script-side objects the host saves for the game layer: the trigger object
// (attached by its subsystem) and the world object's handler slots.
struct ScriptApiObjects {
    ScriptStatePart* triggers = nullptr;
    ScriptEvents worldEvents;

    // Trigger handler names then the world's slots; bytes or the first negative result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
};

} // namespace qm
