#pragma once

#include "platform/gfx/Formats.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Ref.h"
#include "render/GpuBufferTarget.h"

#include <cstdint>
#include <span>

namespace qm {

class DeviceStateCache;

// One device buffer of 16-bit indices with the vertex buffer's pool fall-back and lock rule.
class GpuIndexBuffer {
public:
    GpuIndexBuffer() = default;
    ~GpuIndexBuffer() { release(); }
    GpuIndexBuffer(const GpuIndexBuffer&) = delete;
    GpuIndexBuffer& operator=(const GpuIndexBuffer&) = delete;

    bool create(const GpuBufferTarget& target, uint32_t indexCount);
    bool release();
    void* lock(uint32_t lockFlags);
    void unlock();
    // Writes each of count() indices as its low 16 bits; the list holds at least count().
    bool fillFrom32(std::span<const uint32_t> indices);
    bool bind(DeviceStateCache& cache) const;
    // Back to the state after construction: no buffer, not locked, write-only.
    void reset();

    uint32_t usage = gfx::usage::WriteOnly; // set by the owner before creation
    bool locked() const { return locked_; }
    gfx::Pool pool() const { return pool_; }
    gfx::IndexBuffer* buffer() const { return buffer_.get(); }
    uint32_t size() const { return size_; }
    uint32_t count() const { return count_; }

private:
    bool locked_ = false;
    gfx::Pool pool_ = gfx::Pool::Default;
    gfx::Ref<gfx::IndexBuffer> buffer_;
    uint32_t size_ = 0;
    uint32_t count_ = 0;
};

} // namespace qm
