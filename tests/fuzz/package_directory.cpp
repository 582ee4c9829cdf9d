// Package directories: the trailer, directory and header blocks of a package held in
// memory, every section merged into a catalogue, then the catalogue searched.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "resources/PackageCatalogue.h"
#include "resources/PackageDirectory.h"
#include "resources/PackageRecord.h"

#include <cstdint>
#include <vector>

// The directory reader fills both the record and a directory stream, and the section reader then
// draws on the two once per section. What each section yields goes into one catalogue, which is
// queried group by group at the end. No result is compared, so a run can only fail by crashing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    qm::MemoryStream file(static_cast<const void*>(data), std::int32_t(size));
    qm::PackageRecord record(0, 0);
    qm::MemoryStream directory;
    if (qm::readPackageDirectory(file, record, directory) < 0)
        return 0;
    qm::PackageCatalogue catalogue;
    std::vector<qm::PackageFileEntry> entries;
    qm::PackageSectionInfo info;
    // The section count comes from the input; a failed read ends the loop early, and sections
    // merged before it are still searched.
    for (std::uint32_t s = 0; s < record.sectionCount; ++s) {
        if (qm::readPackageSection(record, entries, info, directory) < 0)
            break;
        catalogue.mergeSection(info, entries);
    }
    for (const qm::PackageGroup& group : catalogue.groups()) {
        const std::uint32_t count = catalogue.count(group.extension, group.mask);
        // Asks for the last entry: index 2 for a count of 3, and -1 for an empty result.
        catalogue.nth(group.extension, std::int32_t(count) - 1, group.mask);
        catalogue.countWithPrefix(group.extension, "a", "");
        if (!group.entries.empty())
            catalogue.find(group.extension, group.entries.front().name, group.mask);
    }
    return 0;
}
