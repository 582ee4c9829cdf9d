#pragma once

#include <string>
#include <string_view>

namespace qm::os {

// The desktop's clipboard while a video driver is up, an in-process store otherwise.
// 8-bit text is Windows-1251 and ends at its first zero, as a C string would.
// Main thread only.

// False when the clipboard holds no text.
bool getClipboardText(std::string& out);
bool getClipboardUnicode(std::u16string& out);

// Replaces the clipboard's content with the text.
void setClipboardText(std::string_view text);
// False when the clipboard could not take the text.
bool setClipboardUnicode(std::u16string_view text);

} // namespace qm::os
