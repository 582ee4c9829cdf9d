/*
 * Manages one device buffer of 16-bit indices from creation through filling to binding. create
 * picks the first pool and lets the shared fall-back move it on; lock and unlock go through the
 * shared whole-buffer helpers, with locked_ as their state. Filling and binding fail while there
 * is no buffer.
 */
#include "render/GpuIndexBuffer.h"

#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "render/D3dErrorText.h"
#include "render/DeviceStateCache.h"
#include "render/GpuPoolFallback.h"

#include <algorithm>

namespace qm {

bool GpuIndexBuffer::create(const GpuBufferTarget& target, uint32_t indexCount)
{
    if (buffer_) {
        Log::systemError("Can't allocate index buffer: deallocate first");
        release();
    }
    if (!target.device)
        return false;
    count_ = indexCount;
    size_ = 2 * indexCount;
    pool_ = target.fixedPipeline ? gfx::Pool::Managed : gfx::Pool::Default;
    // pool_ goes in by reference, so afterwards it names the pool of the last attempt, whether or
    // not that succeeded.
    const gfx::Result result = createWithPoolFallback(pool_, "index", [&](gfx::Pool pool) {
        return target.device->createIndexBuffer(size_, usage, gfx::Format::Index16, pool, buffer_);
    });
    if (gfx::succeeded(result))
        return true;
    Log::systemError("Can't allocate index stream [%i bytes]: %s", int32_t(size_), d3dErrorText(result));
    size_ = count_ = 0;
    buffer_.reset();
    return false;
}

bool GpuIndexBuffer::release()
{
    if (!buffer_)
        return false;
    // Unlocking needs the buffer, so it comes before the reference is dropped.
    unlock();
    buffer_.reset();
    size_ = 0;
    return true;
}

void GpuIndexBuffer::reset()
{
    // release() leaves the usage and the count as they were, and does nothing without a buffer, so
    // the remaining fields are put back here.
    release();
    locked_ = false;
    usage = gfx::usage::WriteOnly;
    count_ = 0;
}

void* GpuIndexBuffer::lock(uint32_t lockFlags)
{
    return lockWholeBuffer(buffer_.get(), locked_, lockFlags);
}

void GpuIndexBuffer::unlock()
{
    unlockWholeBuffer(buffer_.get(), locked_);
}

bool GpuIndexBuffer::fillFrom32(std::span<const uint32_t> indices)
{
    auto* out = static_cast<uint16_t*>(lock(0));
    if (!out)
        return false;
    // A list shorter than the buffer is not read past its end; the indices beyond it stay
    // unwritten.
    const size_t n = std::min<size_t>(count_, indices.size());
    // Larger values wrap: 70000 is stored as 4464.
    for (size_t i = 0; i < n; ++i)
        out[i] = uint16_t(indices[i] & 0xFFFFu);
    unlock();
    return true;
}

bool GpuIndexBuffer::bind(DeviceStateCache& cache) const
{
    if (!buffer_)
        return false;
    return cache.setIndices(buffer_.get());
}

} // namespace qm
