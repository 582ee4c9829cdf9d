#pragma once

#include "resources/PackageFileEntry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The files of one extension and mask, sorted by name.
struct PackageGroup {
    std::string groupName; // the extension, or extension '@' mask
    std::string extension;
    std::string mask; // empty for none
    std::string descriptor;
    std::vector<PackageFileEntry> entries;
};

// Where a file sits in the catalogue.
struct CataloguePosition {
    int32_t group = -1;
    int32_t index = -1;
    bool found() const { return group >= 0; }
};

// Every packaged file in groups sorted by group name, each sorted by file name (all
// byte-wise). Later merges override earlier ones file by file. An empty mask means
// none: lookups without a mask visit every group of the extension in group order.
class PackageCatalogue {
public:
    // Merges one directory section, its entries in file order.
    void mergeSection(const PackageSectionInfo& info, const std::vector<PackageFileEntry>& entries);
    void clear() { groups_.clear(); }

    CataloguePosition find(std::string_view extension, std::string_view name, std::string_view mask) const;
    uint32_t count(std::string_view extension, std::string_view mask) const;
    // The n-th file over the chosen groups; not found when n is out of range.
    CataloguePosition nth(std::string_view extension, int32_t n, std::string_view mask) const;
    uint32_t countWithPrefix(std::string_view extension, std::string_view prefix, std::string_view mask) const;

    const std::vector<PackageGroup>& groups() const { return groups_; }
    PackageFileEntry* entry(uint32_t group, uint32_t index);

private:
    // The first group, in group order, of that extension and mask; -1 for none.
    int32_t findGroup(std::string_view extension, std::string_view mask) const;
    int32_t findGroupByName(std::string_view name) const;
    // Where a group of that name is or would be inserted.
    size_t groupPlace(std::string_view name) const;
    int32_t addGroup(const PackageSectionInfo& info);
    bool canMergeSorted(const PackageSectionInfo& info, size_t added) const;
    void mergeSorted(PackageGroup& group, std::vector<PackageFileEntry> entries);
    void mergeEntry(const PackageSectionInfo& info, const PackageFileEntry& entry);

    std::vector<PackageGroup> groups_;
};

} // namespace qm
