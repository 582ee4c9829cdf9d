#pragma once

#include <string>

namespace qm::os {

// The running program's full path as an engine path (from /proc/self/exe); empty
// when it cannot be had.
std::string executablePath();
// The user's application-data folder as an engine path: $XDG_DATA_HOME when it is an
// absolute path, else ~/.local/share. With create set, missing folders are made.
// Empty when there is none (or it cannot be created).
std::string applicationDataFolder(bool create);
// The same folder as a native path, neither checked nor created; empty when there is none.
std::string nativeDataFolder();
// Makes each missing folder of an absolute native path (mode 0700); false when one
// cannot be made.
bool createFolders(const std::string& path);

} // namespace qm::os
