#pragma once

#include <cstdint>

namespace qm {

// The message of a device result code; two codes of a too old or too new input system also
// log their own line.
const char* directInputErrorText(uint32_t result);

} // namespace qm
