#pragma once

#include "resources/PackageFileEntry.h"

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;
class MemoryStream;
struct PackageRecord;

// Field limits of the package format (string16 texts carry no terminator).
inline constexpr uint32_t kPackageNameMax = PackageFileEntry::kNameSize - 1;
inline constexpr uint32_t kPackageSectionStringMax = 127;
inline constexpr uint32_t kPackageHeaderNameMax = 1023;
// Smallest section on disk: an entry count and four empty strings.
inline constexpr int32_t kPackageMinSectionSize = 12;

// Reads the trailer, the directory block (unpacked into directory) and the header
// block of an open package file into the record. Bytes read, or negative on failure.
int32_t readPackageDirectory(DataStream& file, PackageRecord& record, MemoryStream& directory);

// Reads the next section of an unpacked directory, first freeing the record's header
// names, which nothing reads. Entries that do not belong to the record's package (kept
// when keepOtherPackages is set, for listings), lie outside its file or do not fit their
// fields are logged and left out; so are all entries of a section whose strings do not
// fit. Bytes read, or negative on failure.
int32_t readPackageSection(PackageRecord& record, std::vector<PackageFileEntry>& entries,
                           PackageSectionInfo& info, DataStream& directory, bool keepOtherPackages = false);

} // namespace qm
