/*
 * Stores values in two sorted levels, quest and then object, both searched by binary search. find
 * creates a missing entry at its sorted place, while lookUp returns null and changes nothing. Both
 * cut the key to its field size first, so names that differ only after 127 characters share one
 * entry.
 */
#include "game/QuestValues.h"

#include "core/text/FixedText.h"
#include "game/QuestRecords.h"

#include <algorithm>

namespace qm {

namespace {

template <class T, class K>
auto sortedPlace(std::vector<T>& list, const std::string& key, K keyOf)
{
    // Gives the match or, failing that, the place where inserting the key keeps the order; callers
    // must compare the key to tell which.
    return std::lower_bound(list.begin(), list.end(), key,
                            [keyOf](const T& item, const std::string& k) { return keyOf(item) < k; });
}

const std::string& objectOf(const QuestValue& v)
{
    return v.object;
}

const std::string& questOf(const QuestValues& v)
{
    return v.quest;
}

} // namespace

QuestValue& QuestValues::find(const std::string& object)
{
    const std::string key = fixedText(object, kQuestNameSize);
    const auto at = sortedPlace(values, key, objectOf);
    if (at != values.end() && at->object == key)
        return *at;
    QuestValue created;
    created.object = key;
    // Inserting may move the other items, so references from earlier find calls on this list must
    // not be kept across this one.
    return *values.insert(at, std::move(created));
}

const QuestValue* QuestValues::lookUp(const std::string& object) const
{
    const std::string key = fixedText(object, kQuestNameSize);
    const auto at = std::lower_bound(values.begin(), values.end(), key,
                                     [](const QuestValue& v, const std::string& k) { return v.object < k; });
    return at != values.end() && at->object == key ? &*at : nullptr;
}

QuestValues& QuestValueTable::find(const std::string& quest)
{
    const std::string key = fixedText(quest, kQuestNameSize);
    const auto at = sortedPlace(lists, key, questOf);
    if (at != lists.end() && at->quest == key)
        return *at;
    QuestValues created;
    created.quest = key;
    // A new quest can relocate the other lists, which invalidates QuestValues references obtained
    // earlier.
    return *lists.insert(at, std::move(created));
}

const QuestValues* QuestValueTable::lookUp(const std::string& quest) const
{
    const std::string key = fixedText(quest, kQuestNameSize);
    const auto at = std::lower_bound(lists.begin(), lists.end(), key,
                                     [](const QuestValues& v, const std::string& k) { return v.quest < k; });
    return at != lists.end() && at->quest == key ? &*at : nullptr;
}

} // namespace qm
