/*
 * Converts between objects and 24-bit handle words, looking ids up in whichever repository is
 * current at the call.
 */
#include "objects/ObjectHandle.h"

#include "objects/GameObject.h"
#include "objects/ObjectRepository.h"

namespace qm {

GameObject* resolveObjectHandle(uint32_t handle)
{
    return ObjectRepository::current().find(objectHandleId(handle));
}

GameObject* const& objectSlotFromHandle(uint32_t handle)
{
    return ObjectRepository::current().slot(objectHandleId(handle));
}

void setObjectHandle(const GameObject* object, uint32_t& handle)
{
    handle = makeObjectHandle(object);
}

uint32_t makeObjectHandle(const GameObject* object)
{
    return uint32_t(objectId(object)) & kObjectHandleIdMask;
}

bool objectHandleDiffers(const GameObject* object, uint32_t handle)
{
    // The holder's bits are masked off first: the handle 0x05000007 does not differ from an object
    // with id 7.
    return objectId(object) != objectHandleId(handle);
}

} // namespace qm
