#pragma once

#include "platform/gfx/Formats.h"
#include "platform/gfx/Ref.h"
#include "platform/gfx/VertexBuffer.h"
#include "render/GpuBufferTarget.h"

#include <cstdint>

namespace qm {

class DeviceStateCache;

// One device vertex buffer of a mesh stream layout: picks its pool and usage, falls back to
// other pools when creation fails, holds at most 65,535 vertices and is never locked twice.
// Bound through the state cache, so an unchanged stream costs no device call. Main thread.
class GpuVertexBuffer {
public:
    static constexpr uint32_t kMaxVertices = 65535;
    // Dynamic flags: bit 1 asks for a DYNAMIC buffer; other non-zero values a POINTS one.
    static constexpr uint32_t kDynamicRewrite = 2;

    GpuVertexBuffer() = default;
    ~GpuVertexBuffer() { release(); }
    GpuVertexBuffer(const GpuVertexBuffer&) = delete;
    GpuVertexBuffer& operator=(const GpuVertexBuffer&) = delete;

    bool create(uint32_t vertexCount, const GpuBufferTarget& target, uint32_t stride, int32_t formatId,
                uint32_t dynamicFlags);
    // False when there was no buffer.
    bool release();
    // Null without a buffer, when locked already or when the device refuses.
    void* lock(uint32_t lockFlags);
    void unlock();
    // Writes the whole buffer from source (size() bytes).
    bool upload(const void* source, uint32_t lockFlags);
    bool bind(DeviceStateCache& cache) const;

    bool locked() const { return locked_; }
    gfx::Pool pool() const { return pool_; }
    uint32_t usage() const { return usage_; }
    gfx::VertexBuffer* buffer() const { return buffer_.get(); }
    uint32_t size() const { return size_; }
    int32_t formatId() const { return formatId_; }
    uint32_t stride() const { return stride_; }
    uint32_t count() const { return count_; }

private:
    void chooseUsageAndPool(const GpuBufferTarget& target, uint32_t dynamicFlags);

    bool locked_ = false;
    gfx::Pool pool_ = gfx::Pool::Default;
    uint32_t usage_ = gfx::usage::WriteOnly;
    gfx::Ref<gfx::VertexBuffer> buffer_;
    uint32_t size_ = 0;
    int32_t formatId_ = 0;
    uint32_t stride_ = 0;
    uint32_t count_ = 0;
};

} // namespace qm
