/*
 * Loads and saves the configuration store. Reading splits a stream into lines and gives them to a
 * parser that fills this store in place, so a later read adds to or overwrites what earlier ones
 * left. Writing runs the categories in order into memory, then passes the finished text to the
 * file writer.
 */
#include "core/config/IniFile.h"

#include "core/config/IniParser.h"
#include "core/config/SortedByName.h"
#include "core/file/Directories.h"
#include "core/file/TextLines.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/WinFileStream.h"
#include "platform/os/SafeFileWriter.h"

#include <string>

namespace qm {

IniCategory& IniFile::category(std::string_view name)
{
    return findOrInsertByName(categories_, name);
}

int IniFile::read(std::string_view path, bool lock)
{
    const std::string text(path);
    Log::info("Read INI file from [%s]", text.c_str());
    const auto stream = WinFileStream::openForReading(path);
    if (!stream) {
        Log::error("Can't read configuration file from  [%s]", text.c_str());
        return -1;
    }
    return parse(*stream, lock);
}

int IniFile::parse(DataStream& stream, bool lock)
{
    TextLines lines;
    readStreamLines(lines, stream);
    IniParser(*this, lock).parse(lines.lines);
    return 1;
}

// The whole text is built in memory and goes through the safe writer: a full disk or a
// crash must not cost the player the settings they had.
int32_t IniFile::write(std::string_view path) const
{
    const std::string text(path);
    Log::info("Write INI file to [%s]", text.c_str());
    createDirectoriesForFile(path);
    MemoryStream content;
    int32_t written = writeAll(content);
    if (written >= 0) {
        os::SafeFileWriter file(path);
        // Commit runs only after the whole text was accepted; failure of either step turns the
        // byte count into -1.
        if (!file.write(content.data(), content.size()) || !file.commit())
            written = -1;
    }
    if (written < 0)
        Log::error("Can't write configuration file to [%s]", text.c_str());
    return written;
}

int32_t IniFile::writeAll(DataStream& stream) const
{
    int32_t total = 0;
    for (size_t i = 0; i < categories_.size(); ++i) {
        // The line feed stands between categories, never before the first, and counts in the
        // total: two categories of 40 and 30 bytes give 71.
        if (i > 0 && stream.write("\n", 1) != 1)
            return -1;
        const int32_t written = categories_[i]->write(stream);
        if (written < 0)
            return written;
        total += written + (i > 0 ? 1 : 0);
    }
    return total;
}

} // namespace qm
