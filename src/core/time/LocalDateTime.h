#pragma once

#include <cstddef>

namespace qm {

// The local date and time as "YYYY-MM-DD hh-mm-ss", cut to size - 1 characters.
void formatLocalDateTime(size_t size, char* buffer);

} // namespace qm
