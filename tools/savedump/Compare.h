#pragma once

namespace qm::savedump {

// Compares the engine states of two save files part by part, each part's time fields left
// out, and prints one line per part. 0 when every part is the same, 1 when one differs or a
// file is not a readable save.
int compareSaves(const char* first, const char* second);

} // namespace qm::savedump
