#pragma once

namespace qm {

// Eight blanks, as 8-bit and UTF-16 text (used by the still-frame helper).
inline constexpr char kEightBlanks[] = "        ";
inline constexpr char16_t kEightBlanksWide[] = u"        ";

} // namespace qm
