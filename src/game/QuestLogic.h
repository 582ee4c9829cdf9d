#pragma once

#include "game/QuestRecords.h"
#include "game/QuestStack.h"
#include "game/QuestValues.h"
#include "script/ScriptReferable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class QuestDataManager;
class ScriptHost;
struct ActionZone;

// The quest interpreter: the current quest, the stack of pending quest calls and the
// values of the quests' objects. Every call and condition is the script function
// "quest_" + its name. Game-loop thread only.
class QuestLogic : public ScriptReferable<QuestLogic> {
public:
    static constexpr const char* kClassName = "Quest";
    static constexpr int32_t kDebug = 0x02;
    static constexpr int32_t kDebugTraceRun = 0x04;
    // A model's action zones by model name in the current scene; null without one.
    using ZoneLookup = std::function<std::vector<ActionZone>*(const std::string& model)>;

    void attach(QuestDataManager* data, ScriptHost* host) { data_ = data, host_ = host; }
    // Whether the engine's quest_log debug switch is on.
    void setQuestLogSwitch(std::function<bool()> questLog) { questLog_ = std::move(questLog); }
    void setZoneLookup(ZoneLookup zones) { zones_ = std::move(zones); }

    // Runs one pending call per run request; once per frame, last. False when nothing
    // was pending or a run is in progress.
    bool runStack();
    bool selectQuest(const char* name);
    bool callEvent(const char* name);
    bool doActionForAll(const char* action);
    bool initActionForAll(const char* action);
    bool doObjectAction(const char* object, const char* action);
    void pushCall(const char* name, const char* arg1, const char* arg2);
    bool callFunction(const QuestCall& call, bool test);

    QuestValues& findValues(const std::string& quest) { return values.find(quest); }
    static QuestValue& findValue(QuestValues& list, const std::string& object) { return list.find(object); }
    void setAction(const std::string& quest, const std::string& object, int32_t action);
    void applyActionValue(const QuestValue& value);

    int32_t writeState(DataStream& stream) const;
    int32_t readState(DataStream& stream);
    // The session's end: context, stack, backups, current and values go.
    void clearState();
    void releaseStacks();

    // The trace messages need both the "debug" flag and quest_log.
    bool tracing() const { return (flags & kDebug) && questLog(); }
    bool questLog() const { return questLog_ && questLog_(); }

    int32_t flags = 0;
    QuestState state;
    QuestStack stack;
    QuestValueTable values;

private:
    bool runAction(const std::string& action, const QuestObject& entry, const std::string* object, bool report);
    // Which report a missing action gets: none, one naming the object, or one listing the entry.
    enum class Report { None, Object, Entry };
    bool actOn(const std::string& action, const QuestObject& entry, const std::string& object, Report report);
    void runCases(const QuestAction& action, const std::string& object);
    bool caseHolds(const QuestCase& c, int32_t index, const QuestAction& action, const std::string& object);
    void pushCalls(const std::vector<QuestCall>& calls, const std::string& object, const std::string& source);
    bool forAll(const char* action, const char* message, bool report);

    QuestDataManager* data_ = nullptr;
    ScriptHost* host_ = nullptr;
    std::function<bool()> questLog_;
    ZoneLookup zones_;
};

} // namespace qm
