#pragma once

#include <string>
#include <string_view>

namespace qm {

// Names held in the engine's 128-byte fields: at most 127 characters, cut at a zero.
constexpr size_t kFixedNameSize = 128;

inline std::string fixedName(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    return std::string(text.substr(0, kFixedNameSize - 1));
}

} // namespace qm
