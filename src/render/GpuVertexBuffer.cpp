/*
 * Manages one device vertex buffer: create checks the count, settles usage and pool, then
 * allocates through the shared fall-back, which may change the pool but keeps the usage for each
 * attempt. upload locks, copies and unlocks in one go, while bind passes the buffer with its
 * format and stride to the state cache. Locking is tracked in locked_, which release also clears
 * by unlocking first.
 */
#include "render/GpuVertexBuffer.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "render/D3dErrorText.h"
#include "render/DeviceStateCache.h"
#include "render/GpuPoolFallback.h"

#include <cstring>

namespace qm {
namespace {

// True means the count is too high: 65,535 passes and 65,536 is refused with a log line.
bool refuseCount(uint64_t count)
{
    if (count <= GpuVertexBuffer::kMaxVertices)
        return false;
    Log::error("Vertex stream has OUT of vertex buffer limit [%i] (fixed pipeline support)",
               int32_t(GpuVertexBuffer::kMaxVertices));
    return true;
}

} // namespace

void GpuVertexBuffer::chooseUsageAndPool(const GpuBufferTarget& target, uint32_t dynamicFlags)
{
    usage_ = gfx::usage::WriteOnly;
    pool_ = target.fixedPipeline ? gfx::Pool::Managed : gfx::Pool::Default;
    if (dynamicFlags == 0)
        return;
    // Tested before the flag bits, so without dynamic buffers in device memory any non-zero flags
    // give the same DYNAMIC buffer in system memory, even under the fixed pipeline.
    if (!target.dynamicInDeviceMemory) {
        usage_ = gfx::usage::Dynamic | gfx::usage::DoNotClip | gfx::usage::WriteOnly;
        pool_ = gfx::Pool::SystemMem;
    } else if (dynamicFlags & kDynamicRewrite) {
        usage_ = gfx::usage::Dynamic | gfx::usage::WriteOnly;
    } else {
        usage_ = gfx::usage::Points | gfx::usage::WriteOnly;
    }
}

bool GpuVertexBuffer::create(uint32_t vertexCount, const GpuBufferTarget& target, uint32_t stride, int32_t formatId,
                             uint32_t dynamicFlags)
{
    if (refuseCount(vertexCount))
        return false;
    if (buffer_) {
        Log::systemError("Vertex stream already allocated. Re-allocate");
        release();
    }
    if (!target.device)
        return false;
    chooseUsageAndPool(target, dynamicFlags);
    formatId_ = formatId;
    count_ = vertexCount;
    stride_ = stride;
    // With the count limited above, the product fits 32 bits for strides up to 65,537 bytes.
    size_ = vertexCount * stride;
    const gfx::Result result = createWithPoolFallback(pool_, "vertex", [&](gfx::Pool pool) {
        return target.device->createVertexBuffer(size_, usage_, 0, pool, buffer_);
    });
    if (gfx::succeeded(result))
        return true;
    Log::systemError("Can't allocate vertex stream [%i bytes]: %s", int32_t(size_), d3dErrorText(result));
    // Only the size is cleared; count, stride and format keep the requested values, so they do not
    // show whether a buffer exists.
    size_ = 0;
    buffer_.reset();
    return false;
}

bool GpuVertexBuffer::release()
{
    if (!buffer_)
        return false;
    unlock();
    buffer_.reset();
    size_ = 0;
    return true;
}

void* GpuVertexBuffer::lock(uint32_t lockFlags)
{
    // A dynamic buffer locked without Discard gets NoOverwrite, which spares a wait for the GPU
    // but binds the caller to leave alone vertices that pending draws still use.
    if ((usage_ & gfx::usage::Dynamic) && !(lockFlags & gfx::lock::Discard))
        lockFlags |= gfx::lock::NoOverwrite;
    return lockWholeBuffer(buffer_.get(), locked_, lockFlags);
}

void GpuVertexBuffer::unlock()
{
    unlockWholeBuffer(buffer_.get(), locked_);
}

bool GpuVertexBuffer::upload(const void* source, uint32_t lockFlags)
{
    if (refuseCount(count_))
        return false;
    void* data = lock(lockFlags);
    if (!data)
        return false;
    // Copies size_ bytes, the count times the stride given to create, so the source must hold that
    // many.
    std::memcpy(data, source, size_);
    unlock();
    return true;
}

bool GpuVertexBuffer::bind(DeviceStateCache& cache) const
{
    if (!buffer_)
        return Log::error(" DX Vertex stream not allocated");
    return cache.setStreamSource(buffer_.get(), formatId_, stride_);
}

} // namespace qm
