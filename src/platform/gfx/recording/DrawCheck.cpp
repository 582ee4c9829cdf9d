/*
 * Decides whether a draw call would read only memory that the bound buffers really have, without
 * changing any of them. Both draw forms end in vertices(), which tests a vertex range against the
 * streams named by the declaration. The indexed form first proves that the index range fits its
 * buffer, then scans the indices, and only then tests the vertex range they were promised to stay
 * in.
 */
#include "platform/gfx/recording/DrawCheck.h"

#include <cstring>
#include <vector>

#include "platform/gfx/recording/RecordingBuffer.h"

namespace qm::gfx {

namespace {

// Every one of `count` indices of type T from `first` lies in [minIndex, minIndex + numVertices).
template <typename T>
bool indicesWithin(const std::uint8_t* first, std::uint64_t count, std::uint32_t minIndex, std::uint32_t numVertices)
{
    bool inside = true;
    for (std::uint64_t i = 0; i < count; ++i) {
        T index;
        std::memcpy(&index, first + i * sizeof(T), sizeof(T));
        // Subtracting avoids the overflow that minIndex + numVertices could have. With minIndex 10
        // and numVertices 5, index 14 passes (4 < 5) and 15 fails.
        inside &= std::uint32_t(index) >= minIndex && std::uint32_t(index) - minIndex < numVertices;
    }
    return inside;
}

} // namespace

Result DrawCheck::vertices(std::int64_t first, std::uint64_t count) const
{
    if (!bindings_.declaration || first < 0)
        return Result::InvalidCall;
    for (const VertexElement& e : bindings_.declaration->elements()) {
        if (isDeclEnd(e))
            break;
        if (e.stream >= bindings_.streams.size())
            return Result::InvalidCall;
        const StreamBinding& s = bindings_.streams[e.stream];
        // The cast gives null both for an unbound stream and for a buffer of another class, so one
        // test rejects both.
        const auto* buffer = dynamic_cast<const RecordingVertexBuffer*>(s.buffer.get());
        if (!buffer || buffer->isLocked())
            return Result::InvalidCall;
        // The last vertex's element must end inside the buffer: last * stride + reach <= size,
        // compared without forming a product that could wrap.
        const std::uint64_t size = buffer->description().size;
        const std::uint64_t reach = std::uint64_t{s.offset} + e.offset + declTypeSize(e.type);
        // Wraps when first and count are both 0, which is why the test below looks at count first.
        // Take size 100, stride 20 and reach 16: (100 - 16) / 20 is 4, so vertex 4 is the last
        // allowed. With stride 0 every vertex reads the same bytes and reach alone decides.
        const std::uint64_t last = static_cast<std::uint64_t>(first) + count - 1;
        if (count > 0 && (reach > size || (s.stride > 0 && last > (size - reach) / s.stride)))
            return Result::InvalidCall;
    }
    return Result::Ok;
}

Result DrawCheck::draw(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) const
{
    return vertices(startVertex, verticesForPrimitives(type, primitiveCount));
}

Result DrawCheck::drawIndexed(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
                              std::uint32_t numVertices, std::uint32_t startIndex, std::uint32_t primitiveCount) const
{
    const auto* indices = dynamic_cast<const RecordingIndexBuffer*>(bindings_.indices.get());
    if (!indices || indices->isLocked())
        return Result::InvalidCall;
    const std::uint32_t indexSize = indices->description().format == Format::Index32 ? 4 : 2;
    const std::uint64_t count = verticesForPrimitives(type, primitiveCount);
    // Must come before the scan, which reads these bytes. The sum is formed in 64 bits so that a
    // large startIndex cannot wrap.
    if ((std::uint64_t{startIndex} + count) * indexSize > indices->bytes().size())
        return Result::InvalidCall;
    const std::uint8_t* first = indices->bytes().data() + std::uint64_t{startIndex} * indexSize;
    const bool inRange = indexSize == 4 ? indicesWithin<std::uint32_t>(first, count, minIndex, numVertices)
                                        : indicesWithin<std::uint16_t>(first, count, minIndex, numVertices);
    if (!inRange)
        return Result::InvalidCall;
    // Widened before adding, so a negative baseVertex works while the sum stays at 0 or above: -10
    // with minIndex 10 starts at vertex 0.
    return vertices(std::int64_t{baseVertex} + minIndex, numVertices);
}

} // namespace qm::gfx
