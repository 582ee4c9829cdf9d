#pragma once

#include "platform/gfx/gl/GlTextureLevels.h"

namespace qm::gfx {

// What the device binds to a sampler stage.
class GlSampled {
public:
    virtual ~GlSampled() = default;
    virtual const GlTextureLevels& levels() const = 0;
};

} // namespace qm::gfx
