#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qm {

class DataStream;
class FilePath;
class MemoryStream;
class WinFileStream;

// True when the path names an existing file (not a folder).
bool fileExists(std::string_view path);
// Creates every missing folder above the file that the last component names. False when
// a creation fails, when nothing of the path exists, or for a single component.
bool createMissingDirectories(const FilePath& path);
std::unique_ptr<WinFileStream> openFileForReading(const FilePath& path);
// Creates the folders, writes the stream with writePacked into a new file. False when the
// file cannot be opened or the write fails. A compressed write leaves the stream compressed.
bool saveStreamToFile(std::string_view path, MemoryStream& stream, bool compress, int level);
bool writeStreamToPath(const FilePath& path, MemoryStream& stream, bool compress, int level);
// The bytes from the stream's position to its end.
std::string readStreamToString(DataStream& stream);
// The file's whole content; empty when it cannot be opened.
std::string readFileText(const FilePath& path);

} // namespace qm
