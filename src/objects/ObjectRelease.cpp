/*
 * Frees an object through the plugged-in releaser, which then also has to retire it, or retires
 * and deletes it here.
 */
#include "objects/ObjectRelease.h"

#include "objects/GameObject.h"

namespace qm {
namespace {

ObjectRelease::Releaser releaser = nullptr;

} // namespace

namespace ObjectRelease {

void setReleaser(Releaser value)
{
    releaser = value;
}

void release(GameObject* object)
{
    if (!object)
        return;
    if (releaser) {
        releaser(object);
        return;
    }
    object->retire();
    delete object;
}

} // namespace ObjectRelease

} // namespace qm
