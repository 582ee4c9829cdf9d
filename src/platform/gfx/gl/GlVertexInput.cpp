/*
 * Sets up GL vertex attributes for a draw by matching each shader input to a declaration element
 * by usage and usage index. Before an attribute is pointed at a stream, the range of vertices is
 * checked against the size of that stream's buffer.
 */
#include "platform/gfx/gl/GlVertexInput.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

#include <algorithm>
#include <iterator>

namespace qm::gfx {

namespace {

struct AttributeFormat {
    // A component count, or GL_BGRA for four bytes stored blue first, which GL accepts only with
    // normalized set.
    GLint size;
    GLenum type;
    GLboolean normalized;
};

// Indexed by DeclType.
constexpr AttributeFormat kFormats[] = {
    {1, GL_FLOAT, GL_FALSE}, {2, GL_FLOAT, GL_FALSE}, {3, GL_FLOAT, GL_FALSE}, {4, GL_FLOAT, GL_FALSE},
    {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}, {4, GL_UNSIGNED_BYTE, GL_FALSE}, {2, GL_SHORT, GL_FALSE},
    {4, GL_SHORT, GL_FALSE}, {4, GL_UNSIGNED_BYTE, GL_TRUE}, {2, GL_SHORT, GL_TRUE}, {4, GL_SHORT, GL_TRUE},
    {2, GL_UNSIGNED_SHORT, GL_TRUE}, {4, GL_UNSIGNED_SHORT, GL_TRUE}, {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE},
    {4, GL_INT_2_10_10_10_REV, GL_TRUE}, {2, GL_HALF_FLOAT, GL_FALSE}, {4, GL_HALF_FLOAT, GL_FALSE},
};

} // namespace

bool GlVertexInput::inside(const Stream& s, const VertexElement& e, const Range& range)
{
    if (range.count == 0)
        return true;
    // baseVertex may be negative; the sum is tested while still signed, because the cast below
    // would turn -1 into a huge index.
    const std::int64_t first = range.baseVertex + range.first;
    if (first < 0)
        return false;
    // last * stride + reach <= size, compared without forming a product that could wrap.
    const std::uint64_t reach = std::uint64_t{s.offset} + e.offset + declTypeSize(e.type);
    const std::uint64_t last = static_cast<std::uint64_t>(first) + range.count - 1;
    // With reach 16, stride 16 and size 64, last may be at most (64 - 16) / 16 = 3, so four
    // vertices fit. Testing reach first keeps the subtraction from wrapping, and testing stride
    // keeps the division from dividing by zero.
    return reach <= s.size && (s.stride == 0 || last <= (s.size - reach) / s.stride);
}

bool GlVertexInput::bind(const std::vector<ShaderInput>& inputs, const std::vector<VertexElement>& elements,
                         const Streams& streams, const Range& range)
{
    // Arrays left enabled by an earlier draw would otherwise still feed registers that this
    // declaration does not supply. A false return can leave some arrays enabled, which the next
    // call clears here.
    for (GLuint i = 0; i < 16; ++i)
        glDisableVertexAttribArray(i);
    for (const ShaderInput& in : inputs) {
        auto e = std::find_if(elements.begin(), elements.end(), [&](const VertexElement& v) {
            return !isDeclEnd(v) && v.usage == in.usage && v.usageIndex == in.index;
        });
        if (e == elements.end())
            continue;
        const auto type = static_cast<std::size_t>(e->type);
        if (e->stream >= streams.size() || type >= std::size(kFormats))
            return false;
        const Stream& s = streams[e->stream];
        if (!s.buffer || !inside(s, *e, range))
            return false;
        const std::uint64_t offset = std::uint64_t{s.offset} + e->offset;
        const AttributeFormat& f = kFormats[type];
        // glVertexAttribPointer records the buffer bound at that moment, so the bind must come
        // first; the pointer argument is then a byte offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
        glVertexAttribPointer(in.reg, f.size, f.type, f.normalized, static_cast<GLsizei>(s.stride),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
        glEnableVertexAttribArray(in.reg);
    }
    return true;
}

} // namespace qm::gfx
