#pragma once

namespace qm {

// The text-entry box that typed characters go to.
// Seam: no box is ever active, so no character is taken.
class UnicodeInputBox {
public:
    static bool onChar(char16_t unit);
};

} // namespace qm
