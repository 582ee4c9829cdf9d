#pragma once

#include <cstdint>

namespace qm {

class GameObject;

// A handle word: bits 0..23 an object id (0 none), bits 24..31 the holder's own.
constexpr uint32_t kObjectHandleIdMask = 0x00ffffffu;

constexpr int32_t objectHandleId(uint32_t handle)
{
    return int32_t(handle & kObjectHandleIdMask);
}

// The object the handle names in the current repository, or null.
GameObject* resolveObjectHandle(uint32_t handle);
// The slot the handle names, or the repository's always-null slot. Read only.
GameObject* const& objectSlotFromHandle(uint32_t handle);
// Clears the word, then stores the object's id; a null object reports and leaves 0.
void setObjectHandle(const GameObject* object, uint32_t& handle);
uint32_t makeObjectHandle(const GameObject* object);
// True when the object's id (0 for null, reported) differs from the handle's id.
bool objectHandleDiffers(const GameObject* object, uint32_t handle);

} // namespace qm
