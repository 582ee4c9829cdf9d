/*
 * Answers movie requests from the package database, where an id of 0 means that no such file
 * exists. The id is not kept between calls, so closing a stream looks the name up again.
 */
#include "audio/PackageMovieFiles.h"

#include "core/stream/WinFileStream.h"
#include "platform/movie/FileRange.h"
#include "resources/FilePackageDBData.h"

namespace qm {

namespace {
constexpr const char* kExtension = ".bik";
// Any group of the extension, as the still images look their movies up.
constexpr const char* kKind = "";
} // namespace

bool PackageMovieFiles::exists(const char* name)
{
    return database_.findFile(kExtension, name, kKind) != 0;
}

bool PackageMovieFiles::openStream(const char* name, std::unique_ptr<WinFileStream>& file, movie::FileRange& range)
{
    const uint32_t id = database_.findFile(kExtension, name, kKind);
    uint32_t size = 0;
    if (id == 0 || !database_.openStream(id, file, &size, false))
        return false;
    // The range borrows the file that `file` owns and begins where the open left its position, so
    // it is usable only while that stream stays open.
    range.file = &file->file();
    range.offset = file->tell();
    range.length = size;
    return true;
}

bool PackageMovieFiles::closeStream(const char* name, std::unique_ptr<WinFileStream>& file)
{
    const uint32_t id = database_.findFile(kExtension, name, kKind);
    return id != 0 && database_.closeStream(id, file);
}

} // namespace qm
