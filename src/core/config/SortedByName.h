#pragma once

#include "core/text/FixedText.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace qm {

// The entry of that name (cut to a fixed name) in an array kept sorted by name (byte
// order), inserted at its place when missing. Entries are held by pointer, so references
// to them stay valid while others are inserted.
template <typename T>
T& findOrInsertByName(std::vector<std::unique_ptr<T>>& entries, std::string_view name)
{
    const std::string key = fixedText(name);
    const auto at = std::lower_bound(entries.begin(), entries.end(), key,
                                     [](const std::unique_ptr<T>& entry, const std::string& k) { return entry->name() < k; });
    if (at != entries.end() && (*at)->name() == key)
        return **at;
    return **entries.insert(at, std::make_unique<T>(key));
}

} // namespace qm
