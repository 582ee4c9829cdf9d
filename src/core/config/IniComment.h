#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace qm {

// A configuration comment as stored: ";" + the formatted text (cut to 2047 bytes, without
// carriage returns, every line feed followed by ";") + a line feed.
std::string formatIniComment(const char* format, va_list args);

// A variable's comment after a file's comment lines were read for it: the file's lines in
// front of the old comment, unless the comment holds them already (the file was written
// from it) or the file's lines end with the whole old comment.
std::string mergeFileComment(std::string_view fileComment, std::string_view existing);

} // namespace qm
