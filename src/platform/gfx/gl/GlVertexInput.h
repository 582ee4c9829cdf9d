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
        std::uint32_t size = 0; // bytes in the buffer
    };
    using Streams = std::array<Stream, 16>;
    // The vertices a draw reads: baseVertex + [first, first + count).
    struct Range {
        std::int64_t baseVertex = 0;
        std::int64_t first = 0;
        std::uint64_t count = 0;
    };

    // Inputs without an element read their constant attribute value; false when an element
    // names a stream without a buffer, a type GL cannot read, or reads past its buffer.
    static bool bind(const std::vector<ShaderInput>& inputs, const std::vector<VertexElement>& elements,
                     const Streams& streams, const Range& range);

private:
    static bool inside(const Stream& s, const VertexElement& e, const Range& range);
};

} // namespace qm::gfx
