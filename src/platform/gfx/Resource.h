#pragma once

#include "platform/gfx/Formats.h"
#include "platform/gfx/Ref.h"
#include "platform/gfx/RefCounted.h"

namespace qm::gfx {

// Anything created on a device that lives in a memory pool; reference counted (see RefCounted).
class Resource : public RefCounted {
public:
    virtual ResourceType type() const = 0;
    virtual Pool pool() const = 0;
};

} // namespace qm::gfx
