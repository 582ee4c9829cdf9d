/*
 * Opens, reads and writes whole files on top of FilePath, the file streams and the os calls.
 * Writing creates the folders first, then opens the file and packs the stream into it.
 */
#include "core/file/Files.h"

#include "core/file/FilePath.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "platform/os/FileSystem.h"

namespace qm {

bool fileExists(std::string_view path)
{
    return os::fileExists(path);
}

bool createMissingDirectories(const FilePath& path)
{
    const int folders = int(path.count()) - 1;
    // Searches from the deepest folder upwards, so just the missing tail is created: for
    // C:\a\b\f.txt with C:\a present, existing stops at 2 and depth 3 is created.
    int existing = folders;
    while (existing > 0 && !os::exists(path.toString(existing)))
        --existing;
    if (existing <= 0) // nothing of it exists, or there is no folder above a file at all
        return false;
    for (int depth = existing + 1; depth <= folders; ++depth) {
        if (!os::createDirectory(path.toString(depth)))
            return false;
    }
    return true;
}

std::unique_ptr<WinFileStream> openFileForReading(const FilePath& path)
{
    return WinFileStream::openForReading(path.toString());
}

bool saveStreamToFile(std::string_view path, MemoryStream& stream, bool compress, int level)
{
    return writeStreamToPath(FilePath(path), stream, compress, level);
}

bool writeStreamToPath(const FilePath& path, MemoryStream& stream, bool compress, int level)
{
    // The result is not checked: a bare file name gives false here too, and the open below
    // decides.
    createMissingDirectories(path);
    auto file = WinFileStream::openForWriting(path.toString());
    if (!file)
        return false;
    return stream.writePacked(*file, compress, level) >= 0;
}

std::string readStreamToString(DataStream& stream)
{
    const int32_t left = stream.remaining();
    if (left <= 0)
        return {};
    std::string text(size_t(left), '\0');
    const int32_t got = stream.read(text.data(), left);
    // A short read trims the text to the bytes received; a failed one leaves it empty.
    text.resize(size_t(got > 0 ? got : 0));
    return text;
}

std::string readFileText(const FilePath& path)
{
    auto file = openFileForReading(path);
    return file ? readStreamToString(*file) : std::string();
}

} // namespace qm
