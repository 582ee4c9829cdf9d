/*
 * Retries a failing buffer creation in other memory pools, writing each choice back through the
 * reference so that the caller sees the pool last tried.
 */
#include "render/GpuPoolFallback.h"

#include "core/log/Log.h"

namespace qm {

gfx::Result createWithPoolFallback(gfx::Pool& pool, const char* what,
                                   const std::function<gfx::Result(gfx::Pool)>& attempt)
{
    int32_t retriesLeft = 2;
    for (int32_t tries = 0;; ++tries) {
        const gfx::Result result = attempt(pool);
        if (gfx::succeeded(result) || retriesLeft == 0)
            return result;
        --retriesLeft;
        // From DEFAULT, the first failure leaves one retry and moves to MANAGED; the second leaves
        // none and moves to SYSTEMMEM, whose result is returned either way.
        if (tries == 0 && pool != gfx::Pool::Managed) {
            pool = gfx::Pool::Managed;
            Log::systemError("Failed allocate %s stream. move to MANAGED POOL", what);
        } else {
            // From MANAGED the first failure allows no further retry.
            if (tries == 0)
                retriesLeft = 0;
            pool = gfx::Pool::SystemMem;
            Log::systemError("Failed allocate %s stream. move to SYSMEM POOL", what);
        }
    }
}

} // namespace qm
