/*
 * Holds vertex or index data both in memory and in a GL buffer. lock hands out a pointer into the
 * memory copy, and unlock sends the locked range to GL, so the two agree again once a writing lock
 * ends.
 */
#include "platform/gfx/gl/GlBuffer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>

namespace qm::gfx {

template <typename Interface>
GlBuffer<Interface>::GlBuffer(std::shared_ptr<GlCore> core, const BufferDesc& desc)
    : core_(std::move(core)), desc_(desc), bytes_(desc.size)
{
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(desc.size), nullptr,
                 (desc.usage & usage::Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

template <typename Interface>
GlBuffer<Interface>::~GlBuffer()
{
    glDeleteBuffers(1, &buffer_);
}

template <typename Interface>
Result GlBuffer<Interface>::lock(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags)
{
    // Subtracting after the offset check avoids the wrap that offset + size could have.
    if (locked_ || offset > desc_.size || size > desc_.size - offset)
        return Result::InvalidCall;
    locked_ = true;
    upload_ = !(flags & lock::ReadOnly);
    lockOffset_ = offset;
    // Size 0 locks up to the end: offset 40 of 100 bytes gives 60.
    lockSize_ = size ? size : desc_.size - offset;
    data = bytes_.data() + offset;
    return Result::Ok;
}

template <typename Interface>
Result GlBuffer<Interface>::unlock()
{
    if (!locked_)
        return Result::InvalidCall;
    locked_ = false;
    if (upload_ && lockSize_ > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferSubData(GL_ARRAY_BUFFER, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
    }
    return Result::Ok;
}

// The member templates are defined here, so both kinds are instantiated here too.
template class GlBuffer<VertexBuffer>;
template class GlBuffer<IndexBuffer>;

} // namespace qm::gfx
