/*
 * Keeps package entries in groups, with the groups sorted by name and the entries of a group
 * sorted by theirs; binary searches and file ids both depend on that order. Merging takes one
 * section at a time: mergeSection makes a single sorted pass when canMergeSorted allows it, and
 * otherwise places the entries one by one. The queries select groups by extension and, when a mask
 * is given, by mask, and answer with a count or a position. A position goes stale when a merge
 * inserts a group or an entry before it.
 */
#include "resources/PackageCatalogue.h"

#include "core/log/Log.h"
#include "resources/FileId.h"

#include <algorithm>
#include <cstring>

namespace qm {
namespace {

// Names compare byte-wise as unsigned characters, as string_view does.
std::string_view nameOf(const PackageFileEntry& e)
{
    // A name may fill the whole array without a terminator, so the length is bounded by its size.
    // The view points into the entry and must not outlive it.
    return std::string_view(e.name, strnlen(e.name, sizeof e.name));
}

struct Search {
    bool found;
    size_t place; // where the name is, or where it would be inserted
};

Search searchName(const std::vector<PackageFileEntry>& entries, std::string_view name)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), name,
                                     [](const PackageFileEntry& e, std::string_view key) { return nameOf(e) < key; });
    return {it != entries.end() && nameOf(*it) == name, size_t(it - entries.begin())};
}

// A group name splits at its first '@' into extension and mask.
std::pair<std::string_view, std::string_view> splitGroupName(std::string_view name)
{
    // ".ext@abc@d" gives ".ext" and "abc@d"; a name without '@' has an empty mask. Both views
    // point into name, hence the copies in addGroup.
    const size_t at = name.find('@');
    if (at == std::string_view::npos)
        return {name, {}};
    return {name.substr(0, at), name.substr(at + 1)};
}

constexpr size_t kGroupReserve = 512;

} // namespace

PackageFileEntry* PackageCatalogue::entry(uint32_t group, uint32_t index)
{
    if (group >= groups_.size() || index >= groups_[group].entries.size())
        return nullptr;
    return &groups_[group].entries[index];
}

// Linear because groups are sorted by full name, not by this pair. An empty mask matches only a
// group whose mask is empty, unlike in find, where it matches any.
int32_t PackageCatalogue::findGroup(std::string_view extension, std::string_view mask) const
{
    for (size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].extension == extension && groups_[g].mask == mask)
            return int32_t(g);
    return -1;
}

size_t PackageCatalogue::groupPlace(std::string_view name) const
{
    const auto it = std::lower_bound(groups_.begin(), groups_.end(), name,
                                     [](const PackageGroup& g, std::string_view key) { return g.groupName < key; });
    return size_t(it - groups_.begin());
}

int32_t PackageCatalogue::findGroupByName(std::string_view name) const
{
    const size_t place = groupPlace(name);
    return place < groups_.size() && groups_[place].groupName == name ? int32_t(place) : -1;
}

// Inserting moves the later groups up by one, so group indexes and references taken before the
// call must be looked up again.
int32_t PackageCatalogue::addGroup(const PackageSectionInfo& info)
{
    PackageGroup group;
    group.groupName = info.groupName;
    group.descriptor = info.descriptor;
    const auto [extension, mask] = splitGroupName(info.groupName);
    group.extension = std::string(extension);
    group.mask = std::string(mask);
    group.entries.reserve(kGroupReserve);
    const size_t place = groupPlace(info.groupName);
    groups_.insert(groups_.begin() + ptrdiff_t(place), std::move(group));
    return int32_t(place);
}

void PackageCatalogue::mergeSection(const PackageSectionInfo& info, const std::vector<PackageFileEntry>& entries)
{
    // An empty section creates no group, and canMergeSorted can rely on at least one entry when it
    // subtracts 1.
    if (entries.empty())
        return;
    if (!canMergeSorted(info, entries.size())) {
        for (const PackageFileEntry& e : entries)
            mergeEntry(info, e);
        return;
    }
    int32_t g = findGroupByName(info.groupName);
    if (g < 0)
        g = addGroup(info);
    mergeSorted(groups_[size_t(g)], entries);
}

// The whole section can be merged in one sorted pass when every entry would go to the
// same group, by name and by extension and mask, and every position stays addressable:
// the outcome is then that of merging entry by entry.
bool PackageCatalogue::canMergeSorted(const PackageSectionInfo& info, size_t added) const
{
    const int32_t byKey = findGroup(info.extension, info.mask);
    const int32_t byName = findGroupByName(info.groupName);
    size_t groupIndex = 0;
    size_t size = 0;
    if (byKey >= 0) {
        if (byKey != byName)
            return false;
        groupIndex = size_t(byKey);
        size = groups_[groupIndex].entries.size();
    } else {
        const auto [extension, mask] = splitGroupName(info.groupName);
        // The new group must be one that this extension and mask find again. If not, merging one
        // by one refuses a repeated name, whereas the sorted pass would let the last copy win.
        if (byName >= 0 || extension != info.extension || mask != info.mask)
            return false;
        groupIndex = groupPlace(info.groupName);
    }
    // The worst case is that every entry is new. With 499,990 present, 9 more end at index
    // 499,998, which is allowed; 10 would end at 499,999, which is not.
    return FileId::addressable(uint32_t(groupIndex), uint32_t(size + added - 1));
}

void PackageCatalogue::mergeSorted(PackageGroup& group, std::vector<PackageFileEntry> entries)
{
    const auto byName = [](const PackageFileEntry& a, const PackageFileEntry& b) { return nameOf(a) < nameOf(b); };
    // The sort must be stable: copies of a name keep their reading order, so the last one can win.
    std::stable_sort(entries.begin(), entries.end(), byName);
    std::vector<PackageFileEntry> merged;
    merged.reserve(group.entries.size() + entries.size());
    auto old = group.entries.begin();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Of several copies in one section the last read wins.
        if (i + 1 < entries.size() && nameOf(entries[i]) == nameOf(entries[i + 1]))
            continue;
        // Old entries below the new name are copied first, and one of the same name is skipped in
        // favour of the new. Old A, C, D with new B, C gives A, B, the new C, then D from the
        // tail.
        while (old != group.entries.end() && byName(*old, entries[i]))
            merged.push_back(*old++);
        if (old != group.entries.end() && nameOf(*old) == nameOf(entries[i]))
            ++old;
        merged.push_back(entries[i]);
    }
    merged.insert(merged.end(), old, group.entries.end());
    group.entries = std::move(merged);
}

void PackageCatalogue::mergeEntry(const PackageSectionInfo& info, const PackageFileEntry& e)
{
    const std::string_view name = nameOf(e);
    const int32_t byKey = findGroup(info.extension, info.mask);
    if (byKey >= 0) {
        auto& entries = groups_[size_t(byKey)].entries;
        const Search s = searchName(entries, name);
        // A match past the id limits is not replaced here; it falls through to the group found by
        // name.
        if (s.found && FileId::addressable(uint32_t(byKey), uint32_t(s.place))) {
            entries[s.place] = e;
            return;
        }
    }
    int32_t g = findGroupByName(info.groupName);
    if (g < 0)
        g = addGroup(info);
    auto& entries = groups_[size_t(g)].entries;
    const Search s = searchName(entries, name);
    if (s.found) {
        Log::resourceError("Can't add package file [%s]: Already registered", e.name);
        return;
    }
    entries.insert(entries.begin() + ptrdiff_t(s.place), e);
}

CataloguePosition PackageCatalogue::find(std::string_view extension, std::string_view name,
                                         std::string_view mask) const
{
    for (size_t g = 0; g < groups_.size(); ++g) {
        const PackageGroup& group = groups_[g];
        if (group.extension != extension || (!mask.empty() && group.mask != mask))
            continue;
        const Search s = searchName(group.entries, name);
        if (s.found)
            return {int32_t(g), int32_t(s.place)};
        if (!mask.empty()) // only the first group of that mask is searched
            break;
    }
    return {};
}

uint32_t PackageCatalogue::count(std::string_view extension, std::string_view mask) const
{
    if (!mask.empty()) {
        const int32_t g = findGroup(extension, mask);
        return g < 0 ? 0 : uint32_t(groups_[size_t(g)].entries.size());
    }
    uint32_t total = 0;
    for (const PackageGroup& group : groups_)
        if (group.extension == extension)
            total += uint32_t(group.entries.size());
    return total;
}

CataloguePosition PackageCatalogue::nth(std::string_view extension, int32_t n, std::string_view mask) const
{
    if (n < 0)
        return {};
    size_t left = size_t(n);
    for (size_t g = 0; g < groups_.size(); ++g) {
        const PackageGroup& group = groups_[g];
        if (group.extension != extension || (!mask.empty() && group.mask != mask))
            continue;
        if (left < group.entries.size())
            return {int32_t(g), int32_t(left)};
        if (!mask.empty())
            break;
        // Without a mask, n runs on across groups: with groups of 3 and 4 entries, n = 5 leaves 2
        // here and yields index 2 of the second.
        left -= group.entries.size();
    }
    return {};
}

uint32_t PackageCatalogue::countWithPrefix(std::string_view extension, std::string_view prefix,
                                           std::string_view mask) const
{
    for (const PackageGroup& group : groups_) {
        if (group.extension != extension || (!mask.empty() && group.mask != mask))
            continue;
        // The prefix's insertion point starts the run of names that begin with it, since sorted
        // order keeps them together.
        const Search s = searchName(group.entries, prefix);
        uint32_t count = 0;
        // A file named exactly the prefix makes the group count none.
        for (size_t i = s.place; !s.found && i < group.entries.size(); ++i, ++count)
            if (!nameOf(group.entries[i]).starts_with(prefix))
                break;
        // Without a mask the first group with a match answers alone; the groups are not summed as
        // they are in count.
        if (count > 0 || !mask.empty())
            return count;
    }
    return 0;
}

} // namespace qm
