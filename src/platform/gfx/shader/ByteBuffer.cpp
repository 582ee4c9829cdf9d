/*
 * Turns a failed allocation into an OutOfMemory result and leaves the caller's pointer empty, so
 * no exception gets out.
 */
#include "platform/gfx/shader/ByteBuffer.h"

#include <new>

namespace qm::gfx {

Result ByteBuffer::create(std::uint32_t size, std::unique_ptr<ByteBuffer>& out)
{
    try {
        out = std::make_unique<ByteBuffer>(size);
    } catch (const std::bad_alloc&) {
        out.reset();
        return Result::OutOfMemory;
    }
    return Result::Ok;
}

} // namespace qm::gfx
