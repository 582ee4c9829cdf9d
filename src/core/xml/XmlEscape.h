#pragma once

#include <string>
#include <string_view>

namespace qm {

// Makes Windows-1251 text plain ASCII for XML: control bytes, "!", 127 and every byte of
// 128 or more become "&#xHHHH;" with their UTF-16 code; the double quote, ampersand and
// angle brackets become entities; the apostrophe and the rest are copied.
std::string xmlEscape(std::string_view text);

// Every UTF-16 unit as "&#DDDD;" with its decimal code, nothing else escaped.
std::string xmlWideText(std::u16string_view text);

} // namespace qm
