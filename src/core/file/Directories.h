#pragma once

#include <string_view>

namespace qm {

// Creates every missing folder above a file (the last component is the file).
bool createDirectoriesForFile(std::string_view path);

} // namespace qm
