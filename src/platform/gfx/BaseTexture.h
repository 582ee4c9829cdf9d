#pragma once

#include <cstdint>

#include "platform/gfx/Resource.h"

namespace qm::gfx {

// What a sampler stage can be given: a flat or a cube texture.
class BaseTexture : public Resource {
public:
    virtual std::uint32_t levelCount() const = 0;
};

} // namespace qm::gfx
