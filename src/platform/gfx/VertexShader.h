#pragma once

#include <cstdint>
#include <span>

namespace qm::gfx {

class VertexShader {
public:
    virtual ~VertexShader() = default;
    // The token stream it was created from.
    virtual std::span<const std::uint32_t> function() const = 0;
};

} // namespace qm::gfx
