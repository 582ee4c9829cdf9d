#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qm::os {

// The time the program was linked, in seconds since 1970, as the build embedded
// it; none in programs built without it (the tests).
std::optional<int64_t> buildTime();

// The C library's ctime form of a time: "Wed Jun 30 21:49:08 1993\n".
std::string ctimeText(int64_t seconds);

} // namespace qm::os
