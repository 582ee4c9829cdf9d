#pragma once

#include <string>
#include <string_view>

namespace qm::mkdata {

// A word that reads whole as a finite number within ±bound.
bool finiteNumberWord(std::string_view word, double bound);

// The first line (counted from 1) of a sky, surface, lip-sync track or screen actions source
// (`kind` as on the command line) whose number is not finite or lies beyond what its file
// holds, or 0; 0 for other kinds. The engine's importers of these sources skip, zero or store
// such a number; the tool refuses it with its line.
int badNumberLine(std::string_view kind, std::string_view text);

// "IN: bad number at line N" on stderr when `line` is not 0; true when it was.
bool reportBadNumberLine(const std::string& input, int line);

} // namespace qm::mkdata
