#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Windows code page numbers. The ANSI code page of the engine's 8-bit text is Windows-1251.
inline constexpr uint32_t kAnsiCodePage = 0;
inline constexpr uint32_t kCodePage1251 = 1251;

// One character out for each character in; a character the code page lacks becomes '?'.
// Any other code page converts nothing and gives the empty text.
std::string toNarrow(std::u16string_view wide, uint32_t codePage = kAnsiCodePage);
std::u16string toWide(std::string_view text, uint32_t codePage = kAnsiCodePage);

} // namespace qm
