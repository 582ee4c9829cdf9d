/*
 * Splits the path text into components and hands them to createMissingDirectories.
 */
#include "core/file/Directories.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"

namespace qm {

bool createDirectoriesForFile(std::string_view path)
{
    return createMissingDirectories(FilePath(path));
}

} // namespace qm
