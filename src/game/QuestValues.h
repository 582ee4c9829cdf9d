#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// What the game remembers of one object for a quest.
struct QuestValue {
    std::string object;
    std::string mode;
    int32_t state = 0;
    int32_t tag = 0;
    int32_t action = -1;
};

// One quest's values, sorted by object name.
struct QuestValues {
    std::vector<QuestValue> values;
    std::string quest;

    // The object's value, created with the initial fields when missing.
    QuestValue& find(const std::string& object);
    const QuestValue* lookUp(const std::string& object) const;
};

// The value lists of every quest, sorted by quest name.
class QuestValueTable {
public:
    QuestValues& find(const std::string& quest);
    const QuestValues* lookUp(const std::string& quest) const;
    void clear() { lists.clear(); }

    std::vector<QuestValues> lists;
};

} // namespace qm
