#pragma once

#include "platform/gfx/Result.h"

namespace qm {

// The message of a device result, for the log; "Unknown Error" for codes without one.
const char* d3dErrorText(gfx::Result result);

} // namespace qm
