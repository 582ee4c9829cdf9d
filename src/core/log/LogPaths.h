#pragma once

#include <string>
#include <string_view>

namespace qm {

// The text with every engine path on the root drive ("c:\games\...") written as the real
// native path of that file ("/home/u/Games/..."), for the lines the log file shows. A path
// starts at "c:\" (at the start or after a character that is no letter, digit or '_')
// and runs to the next ']', '"', '\'', tab or line break. Other text is kept as it is.
std::string nativePathsIn(std::string_view text);

} // namespace qm
