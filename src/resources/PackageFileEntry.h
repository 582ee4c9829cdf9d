#pragma once

#include <cstdint>
#include <string>

namespace qm {

// One packaged file as the directory lists it. A plain record: catalogues sort and
// shift whole entries.
struct PackageFileEntry {
    static constexpr uint32_t kMapped = 4;
    static constexpr uint32_t kOpen = 8;
    static constexpr int32_t kNameSize = 64;
    // Smallest entry on disk: every fixed field and an empty name.
    static constexpr int32_t kMinStoredSize = 26;

    uint8_t definitionIndex = 0; // which rules definition's package holds the file
    uint8_t packageNumber = 0;
    uint16_t reserved = 0;
    uint32_t flags = 0; // run time only
    char name[kNameSize] = {};
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t reserved2 = 0;
    int64_t stamp = 0; // only compared: larger is newer
};

// The four strings that close a directory section.
struct PackageSectionInfo {
    std::string groupName; // the extension, or extension '@' mask
    std::string extension;
    std::string mask;
    std::string descriptor;
};

} // namespace qm
