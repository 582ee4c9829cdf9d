#pragma once

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// Anything created on a device that lives in a memory pool. Destroying the object releases it.
class Resource {
public:
    virtual ~Resource() = default;
    virtual ResourceType type() const = 0;
    virtual Pool pool() const = 0;
};

} // namespace qm::gfx
