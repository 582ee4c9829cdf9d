/*
 * Answers script data queries by forwarding them to the resource database it holds by reference,
 * so the database must outlive it.
 */
#include "core/engine/PackageScriptData.h"

#include "resources/FilePackageDBData.h"

namespace qm {

std::vector<std::string> PackageScriptData::fileNames(std::string_view extension)
{
    std::vector<std::string> names;
    const uint32_t count = database_.countFiles(extension, "");
    for (uint32_t i = 0; i < count; ++i) {
        // An entry without a name is skipped, so the list can be shorter than the count; the names
        // are copied into strings.
        if (const char* name = database_.entryName(database_.nthFile(extension, int32_t(i), "")))
            names.emplace_back(name);
    }
    return names;
}

bool PackageScriptData::contains(std::string_view extension, std::string_view name, std::string_view mask)
{
    return database_.findFile(extension, name, mask) != 0;
}

bool PackageScriptData::findAndLoad(std::string_view extension, std::string_view name, std::string_view mask,
                                    MemoryStream& stream)
{
    return database_.findAndLoad(extension, name, mask, stream);
}

} // namespace qm
