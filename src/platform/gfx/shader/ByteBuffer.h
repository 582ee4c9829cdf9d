#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Result.h"

namespace qm::gfx {

// A block of bytes handed between the shader services (compiled shader code).
class ByteBuffer {
public:
    explicit ByteBuffer(std::uint32_t size) : bytes_(size, 0) {}

    // A zero-filled buffer of `size` bytes; E_OUTOFMEMORY when it cannot be allocated.
    static Result create(std::uint32_t size, std::unique_ptr<ByteBuffer>& out);

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace qm::gfx
