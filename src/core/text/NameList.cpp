/*
 * Filters names by whether they contain a pattern. matchPosition ranks a name by where the pattern
 * starts, and filterNamesByPattern uses that rank to replace entries once the output is full. out
 * and positions run in parallel, so they must change together.
 */
#include "core/text/NameList.h"

#include "core/text/FixedText.h"

#include <algorithm>
#include <optional>

namespace qm {
namespace {

// Where the pattern starts in the name, searched within a fixed name's 128 bytes.
std::optional<size_t> findPattern(std::string_view name, std::string_view pattern)
{
    if (pattern.size() >= kNameSize)
        return std::nullopt;
    // For a 3-character pattern the last start tried is 124, so a match ends within the first 127
    // characters.
    const size_t last = std::min(name.size(), kNameSize - pattern.size());
    for (size_t position = 0; position < last; ++position)
        if (name.substr(position, pattern.size()) == pattern)
            return position;
    return std::nullopt;
}

std::optional<size_t> matchPosition(std::string_view name, std::string_view pattern, bool exclude)
{
    const std::optional<size_t> found = findPattern(name, pattern);
    // Names kept by exclusion all rank 0, so with a limit the first ones stay.
    if (exclude)
        return found ? std::nullopt : std::optional<size_t>(0);
    return found;
}

} // namespace

bool filterNamesByPattern(const NameList& names, NameList& out, std::string_view pattern, bool exclude, int limit)
{
    // Cleared before names is read, so the two must be different lists.
    out.clear();
    std::vector<size_t> positions;
    bool limitReached = false;
    for (const std::string& name : names) {
        const std::optional<size_t> position = matchPosition(name, pattern, exclude);
        if (!position || name == pattern)
            continue;
        if (limit <= 0 || out.size() < size_t(limit)) {
            out.push_back(name);
            positions.push_back(*position);
            continue;
        }
        limitReached = true;
        // With positions 3, 7, 9 and a new match at 5, the entry at 7 is replaced in place.
        const auto later = std::find_if(positions.begin(), positions.end(), [&](size_t p) { return p > *position; });
        if (later != positions.end()) {
            out[size_t(later - positions.begin())] = name;
            *later = *position;
        }
    }
    return limitReached;
}

} // namespace qm
