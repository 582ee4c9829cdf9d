#pragma once

#include <string_view>

namespace qm {

// The longest save name whose file name, ".jpg" included, is one whole path component: a
// longer one would be cut, and two names could share a file.
constexpr size_t kMaxSaveName = 123;

enum class SaveNameFault {
    None,
    TooLong,     // more than kMaxSaveName characters
    NotFileName, // empty, "." or "..", or a character no file name holds
};

// One rule for the listing, save, restore and delete, so the listing offers only names the
// others accept. Names are Windows-1251 text, counted in its one-byte characters.
SaveNameFault saveNameFault(std::string_view name);
// "longer than 123 characters", "not a file name"; empty for None.
const char* describe(SaveNameFault fault);

} // namespace qm
