#pragma once

#include "platform/gfx/Formats.h"
#include "platform/gfx/Result.h"

#include <functional>

namespace qm {

// Runs a buffer creation in the chosen pool and, when it fails, again in the next pool:
// DEFAULT, MANAGED, SYSTEMMEM; MANAGED, SYSTEMMEM; SYSTEMMEM, MANAGED, SYSTEMMEM. Each
// move is logged with the buffer's word ("vertex" or "index"). The last result is returned.
gfx::Result createWithPoolFallback(gfx::Pool& pool, const char* what,
                                   const std::function<gfx::Result(gfx::Pool)>& attempt);

} // namespace qm
