#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// A list of fixed names (each at most 127 characters).
using NameList = std::vector<std::string>;

// Fills out with the names that hold the pattern (with exclude: that lack it), never the
// pattern itself. With a positive limit the output keeps at most limit names, preferring
// those where the pattern comes earlier; true only when a match came after it was full.
bool filterNamesByPattern(const NameList& names, NameList& out, std::string_view pattern, bool exclude, int limit);

} // namespace qm
