#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/gl/GlCore.h"

namespace qm::gfx {

// A vertex or index buffer (Interface): a GL buffer with a copy in memory that locks hand
// out; unlocking uploads the locked range.
template <typename Interface>
class GlBuffer final : public Interface {
public:
    GlBuffer(std::shared_ptr<GlCore> core, const BufferDesc& desc);
    ~GlBuffer() override;

    ResourceType type() const override { return desc_.type; }
    Pool pool() const override { return desc_.pool; }
    BufferDesc desc() const override { return desc_; }
    Result lock(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags) override;
    Result unlock() override;

    std::uint32_t buffer() const { return buffer_; }
    // The copy in memory, as last unlocked.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::shared_ptr<GlCore> core_;
    BufferDesc desc_;
    DefaultPoolCount counted_{*core_, desc_.pool};
    std::vector<std::uint8_t> bytes_;
    std::uint32_t buffer_ = 0;
    bool locked_ = false;
    bool upload_ = false;
    std::uint32_t lockOffset_ = 0;
    std::uint32_t lockSize_ = 0;
};

using GlVertexBuffer = GlBuffer<VertexBuffer>;
using GlIndexBuffer = GlBuffer<IndexBuffer>;

} // namespace qm::gfx
