#pragma once

#include <cstdint>

#include "platform/gfx/Records.h"
#include "platform/gfx/Resource.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

class VertexBuffer : public Resource {
public:
    // Locks `size` bytes from `offset` (size 0: to the end) with lock:: flags.
    virtual Result lock(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags) = 0;
    virtual Result unlock() = 0;
    virtual BufferDesc desc() const = 0;
};

} // namespace qm::gfx
