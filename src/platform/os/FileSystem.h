#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::os {

// Folder and file queries on engine paths (see NativePath.h).
bool exists(std::string_view path);
bool isDirectory(std::string_view path);
bool fileExists(std::string_view path); // exists and is not a folder
bool createDirectory(std::string_view path); // one level; true when it exists afterwards
bool deleteFile(std::string_view path);
// Moves a file over another in one step (the target is replaced whole or not at all).
bool replaceFile(std::string_view from, std::string_view to);
// Last write time as Windows FILETIME ticks (100 ns since 1601), 0 when unknown.
uint64_t lastWriteTime(std::string_view path);

struct DirectoryEntry {
    std::string name; // Windows-1251
    bool isDirectory = false;
    bool isRegular = false; // a plain file (not a folder, FIFO, socket or device)
    uint64_t size = 0;
    // False when Windows-1251 cannot hold the name: name then has "?" for what it lacks, and
    // opens no file.
    bool nameFits = true;
};
// The entries of a folder, sorted by name, without "." and "..".
std::vector<DirectoryEntry> listDirectory(std::string_view path);

} // namespace qm::os
