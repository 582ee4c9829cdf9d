#pragma once

#include "platform/gfx/Formats.h"
#include "platform/gfx/Result.h"

#include <cstdint>
#include <functional>

namespace qm {

// Runs a buffer creation in the chosen pool and, when it fails, again in the next pool:
// DEFAULT, MANAGED, SYSTEMMEM; MANAGED, SYSTEMMEM; SYSTEMMEM, MANAGED, SYSTEMMEM. Each
// move is logged with the buffer's word ("vertex" or "index"). The last result is returned.
gfx::Result createWithPoolFallback(gfx::Pool& pool, const char* what,
                                   const std::function<gfx::Result(gfx::Pool)>& attempt);

// The whole buffer locked at most once at a time: null when there is no buffer, it is
// locked already, or the lock gives nothing.
template <typename Buffer>
void* lockWholeBuffer(Buffer* buffer, bool& locked, uint32_t lockFlags)
{
    if (!buffer || locked)
        return nullptr;
    void* data = nullptr;
    if (gfx::failed(buffer->lock(0, 0, data, lockFlags)) || !data)
        return nullptr;
    locked = true;
    return data;
}

template <typename Buffer>
void unlockWholeBuffer(Buffer* buffer, bool& locked)
{
    if (!locked)
        return;
    if (buffer)
        buffer->unlock();
    locked = false;
}

} // namespace qm
