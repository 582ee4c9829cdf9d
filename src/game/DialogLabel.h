#pragma once

#include "game/DialogPhrase.h"

#include <string>
#include <vector>

namespace qm {

// A named conversation of a dialog: its phrases in play order.
struct DialogLabel {
    // Smallest stored label: no phrases, an empty name.
    static constexpr uint64_t kMinStoredSize = 5;

    std::string name; // at most 127 characters
    std::vector<DialogPhrase> phrases;

    // The last phrase is named exactly "#end".
    bool hasClosingPhrase() const { return !phrases.empty() && phrases.back().isClosing(); }
    // The 1-based phrase, null outside 1..count.
    const DialogPhrase* phrase(int32_t number) const;

    // The phrases, then the name.
    void write(StreamWriter& out) const;
    void read(StreamReader& in);
};

} // namespace qm
