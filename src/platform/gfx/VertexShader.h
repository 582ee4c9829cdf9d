#pragma once

#include <cstdint>
#include <span>

#include "platform/gfx/Ref.h"
#include "platform/gfx/RefCounted.h"

namespace qm::gfx {

class VertexShader : public RefCounted {
public:
    // The token stream it was created from.
    virtual std::span<const std::uint32_t> function() const = 0;
};

} // namespace qm::gfx
