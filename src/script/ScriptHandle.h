#pragma once

#include <cstdint>

namespace qm {

// What a script holds of an engine object (see ScriptRef): a slot of the object
// table and the generation the slot had when the handle was made; slot 0 names nothing.
struct ScriptHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
};

} // namespace qm
