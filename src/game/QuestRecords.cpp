/*
 * Finds an entry's object names and actions by binary search, which is valid only after sort() has
 * ordered both lists.
 */
#include "game/QuestRecords.h"

#include <algorithm>

namespace qm {

bool QuestObject::hasName(const std::string& name) const
{
    return std::binary_search(names.begin(), names.end(), name);
}

const QuestAction* QuestObject::findAction(const std::string& name) const
{
    const auto at = std::lower_bound(actions.begin(), actions.end(), name,
        [](const QuestAction& a, const std::string& key) { return a.name < key; });
    return at != actions.end() && at->name == name ? &*at : nullptr;
}

void QuestObject::sort()
{
    std::stable_sort(names.begin(), names.end());
    // Stable, so among actions of equal name the first one added stays first and is what
    // findAction returns.
    std::stable_sort(actions.begin(), actions.end(),
        [](const QuestAction& a, const QuestAction& b) { return a.name < b.name; });
}

} // namespace qm
