/*
 * Answers the script side's file queries by passing them to the resource database it was built on.
 */
#include "script/PackageDataSource.h"

#include "resources/FilePackageDBData.h"

namespace qm {

std::vector<std::string> PackageDataSource::fileNames(std::string_view extension)
{
    std::vector<std::string> names;
    const uint32_t count = database_.countFiles(extension, "");
    for (uint32_t i = 0; i < count; ++i) {
        // Count and lookup use the same extension and mask, so i runs over the counted files. An
        // entry without a name is left out, and the list may then be shorter than count.
        const char* name = database_.entryName(database_.nthFile(extension, int32_t(i), ""));
        if (name)
            names.emplace_back(name);
    }
    return names;
}

bool PackageDataSource::contains(std::string_view extension, std::string_view name, std::string_view mask)
{
    return database_.findFile(extension, name, mask) != 0;
}

bool PackageDataSource::findAndLoad(std::string_view extension, std::string_view name, std::string_view mask,
                                    MemoryStream& stream)
{
    return database_.findAndLoad(extension, name, mask, stream);
}

} // namespace qm
