/*
 * Declares a buffer that keeps its contents in a byte vector and records the interface calls lock,
 * unlock and desc. Callers write through the pointer lock() returns, while checks inside the
 * backend read through accessors that leave no trace in the transcript.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/recording/RecordedObject.h"

namespace qm::gfx {

// A vertex or index buffer (Interface) whose contents are plain memory.
template <typename Interface>
class RecordingBuffer final : public Interface, public RecordedObject {
public:
    RecordingBuffer(std::shared_ptr<RecordingCore> core, std::string id, Accounting accounting, const BufferDesc& desc);

    ResourceType type() const override { return desc_.type; }
    Pool pool() const override { return desc_.pool; }
    Result lock(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags) override;
    Result unlock() override;
    BufferDesc desc() const override;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    bool isLocked() const { return locked_; }
    const BufferDesc& description() const { return desc_; }

private:
    // Does the work of lock() without recording; lock() then records the result.
    Result lockQuiet(std::uint32_t offset, std::uint32_t size, void*& data, std::uint32_t flags);

    BufferDesc desc_;
    std::vector<std::uint8_t> bytes_;
    // Only one lock may be open: a second lock() fails until unlock() clears this.
    bool locked_ = false;
    // The bytes locked since the last discard: all others hold the discarded fill already.
    std::uint32_t dirtyBegin_ = 0;
    // End is exclusive. The constructor sets it to the full size, so the first discard refills the
    // whole buffer.
    std::uint32_t dirtyEnd_ = 0;
};

using RecordingVertexBuffer = RecordingBuffer<VertexBuffer>;
using RecordingIndexBuffer = RecordingBuffer<IndexBuffer>;

extern template class RecordingBuffer<VertexBuffer>;
extern template class RecordingBuffer<IndexBuffer>;

} // namespace qm::gfx
