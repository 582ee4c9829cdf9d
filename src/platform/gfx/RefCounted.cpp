/*
 * Counts references on the object itself or on its container when one is set, and deletes the
 * object at zero.
 */
#include "platform/gfx/RefCounted.h"

namespace qm::gfx {

std::uint32_t RefCounted::addRef()
{
    if (container_)
        return container_->addRef();
    return ++count_;
}

std::uint32_t RefCounted::release()
{
    if (container_)
        return container_->release();
    if (count_ == 0)
        return 0; // not counted: owned by its backend
    if (--count_ == 0) {
        // count_ no longer exists after this, hence the literal 0 below.
        delete this;
        return 0;
    }
    return count_;
}

} // namespace qm::gfx
