#pragma once

#include <array>
#include <bitset>
#include <string>

namespace qm {

// The text of derived path entry index (39 to 122) from the entries before it.
std::string derivePathEntry(int index, const std::array<std::string, 123>& entries);
// True when derived path entry index reads one of the marked entries.
bool derivedPathReadsAny(int index, const std::bitset<123>& entries);

} // namespace qm
