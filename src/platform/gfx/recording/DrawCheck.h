#pragma once

#include <cstdint>

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/recording/RecordingCore.h"

namespace qm::gfx {

// What a draw call needs from the bound objects: a declaration, every stream it names bound
// and unlocked, and every vertex (and index) it reads inside its buffer. INVALIDCALL otherwise.
class DrawCheck {
public:
    explicit DrawCheck(const Bindings& bindings) : bindings_(bindings) {}

    Result draw(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) const;
    Result drawIndexed(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex, std::uint32_t numVertices,
                       std::uint32_t startIndex, std::uint32_t primitiveCount) const;

private:
    // Vertices [first, first + count) readable from every stream the declaration uses.
    Result vertices(std::int64_t first, std::uint64_t count) const;

    const Bindings& bindings_;
};

} // namespace qm::gfx
