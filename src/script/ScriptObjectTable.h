#pragma once

#include "script/ScriptHandle.h"

#include <cstdint>

namespace qm {

// The table of live script-visible objects (main thread only). Every retirement
// starts a new generation of its slot, so a reused slot never answers an old handle.
namespace ScriptObjectTable {
// A new slot for the object.
uint32_t acquire(void* object);
// The object moved to a new address.
void move(uint32_t slot, void* object);
// The object is gone: every handle made for it stops resolving.
void retire(uint32_t slot);
uint32_t generation(uint32_t slot);
// The object the handle names, or null when it was released.
void* resolve(ScriptHandle handle);
// Slots in use, for tests.
uint32_t liveCount();
// Starts a slot at another generation, for tests of the generation's end.
void setGeneration(uint32_t slot, uint32_t generation);
} // namespace ScriptObjectTable

} // namespace qm
