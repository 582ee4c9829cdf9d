#pragma once

#include "game/DialogCommand.h"

#include <string>
#include <vector>

namespace qm {

// One phrase of a dialog label: a voice name ("folder\voice") or "#end", the pause after
// its last command, its program and the program run when it is skipped.
struct DialogPhrase {
    static constexpr const char* kClosingName = "#end";
    // Smallest stored phrase: empty name, delay, two empty command lists.
    static constexpr uint64_t kMinStoredSize = 13;

    std::string name; // at most 127 characters
    float delay = 0.0f;
    std::vector<DialogCommand> commands;
    std::vector<DialogCommand> skip;

    bool isClosing() const { return name == kClosingName; }

    void write(StreamWriter& out) const;
    void read(StreamReader& in);
};

} // namespace qm
