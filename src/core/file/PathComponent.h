#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

// A path component made from outside text (a title, a language, a save name) that
// cannot leave its folder: \ / : * ? " < > | and control characters become "_";
// "." and ".." are refused (nullopt).
std::optional<std::string> safePathComponent(std::string_view text);

} // namespace qm
