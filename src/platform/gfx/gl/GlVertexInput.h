#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/gl/ShaderTranslator.h"

namespace qm::gfx {

// Points the vertex stage's input registers at the declaration's elements in the bound streams.
class GlVertexInput {
public:
    struct Stream {
        std::uint32_t buffer = 0;
        std::uint32_t offset = 0;
        std::uint32_t stride = 0;
    };
    using Streams = std::array<Stream, 16>;

    // Inputs without an element read their constant attribute value; false when an element
    // names a stream without a buffer or a type GL cannot read.
    static bool bind(const std::vector<ShaderInput>& inputs, const std::vector<VertexElement>& elements,
                     const Streams& streams, std::int64_t baseVertex);
};

} // namespace qm::gfx
