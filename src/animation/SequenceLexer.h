#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// The lexer of the animation sequence language, shared with the camera command language.
// Offsets are character offsets into the text; -1 stands for the end of the text.

// The first offset at or after pos that is not a space, carriage return or line feed.
int32_t skipBlanks(std::string_view text, int32_t pos);
// The offset of symbol after blanks, or -1. A different character is reported as
// "Expected symbol '%c'" when report is set; the end of the text is never reported.
int32_t expectSymbol(std::string_view text, int32_t pos, char symbol, bool report);
// A digit, or an "x" followed by a digit.
bool startsNumber(std::string_view text, int32_t pos);

} // namespace qm
