#pragma once

#include <string>
#include <vector>

namespace qm {

// Field sizes of the quest records: names are held cut to size - 1 characters.
inline constexpr size_t kQuestNameSize = 128;
inline constexpr size_t kQuestCallNameSize = 64;

// One call of a quest function: "quest_" + name, with up to three text arguments
// (empty for none).
struct QuestCall {
    std::string name;
    std::string args[3];
};

// A quest event: the calls pushed when a script raises it.
struct QuestFunction {
    std::string name;
    std::vector<QuestCall> calls;
};

// Conditions that must all hold.
struct QuestRuleLine {
    std::vector<QuestCall> conditions;
};

// Rule lines are alternatives; the calls are pushed when one holds.
struct QuestCase {
    std::string name;
    std::vector<QuestRuleLine> lines;
    std::vector<QuestCall> calls;
};

// "action" or "action=mode".
struct QuestAction {
    std::string name;
    std::vector<QuestCase> cases;
};

// The game objects an entry stands for and their actions, both sorted by name.
struct QuestObject {
    std::vector<std::string> names;
    std::vector<QuestAction> actions;

    bool hasName(const std::string& name) const;
    const QuestAction* findAction(const std::string& name) const;
    void sort();
};

struct QuestRecord {
    std::string name;
    std::vector<QuestFunction> functions;
    std::vector<QuestObject> objects;
};

// The interpreter's current quest: copies of every record of that name.
struct QuestState {
    std::string name;
    std::vector<QuestFunction> functions;
    std::vector<QuestObject> objects;

    // Drops functions and objects; the name stays.
    void clear()
    {
        functions.clear();
        objects.clear();
    }
};

} // namespace qm
