#pragma once

#include "script/ScriptApiObjects.h"
#include "script/ScriptReferable.h"

#include <string>

namespace qm {

class SaveGame;
class ScriptHost;
class Trigger;

// The script global "trigger": the names of the functions called when an object enters
// or leaves any trigger. Saved with the script host's state.
class SceneTriggers : public ScriptReferable<SceneTriggers>, public ScriptStatePart {
public:
    static constexpr const char* kClassName = "Trigger";
    // Saved names are read into a buffer of this size: longer ones are refused.
    static constexpr uint32_t kSavedNameLimit = 2047;

    SceneTriggers(ScriptHost* host, SaveGame* session) : host_(host), session_(session) {}
    ~SceneTriggers() override;

    // The one object the triggers report to; null when none is attached.
    static SceneTriggers* instance();
    static void setInstance(SceneTriggers* triggers);

    // Queues the handler with (object name, trigger name); an empty handler queues nothing.
    void queue(const std::string& handler, std::string_view object, std::string_view trigger);

    // The current scene's trigger of that own name; null without one.
    Trigger* find(const char* name) const;

    // u32 length + characters of onEnter, then of onLeave.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    std::string onEnter;
    std::string onLeave;

private:
    ScriptHost* host_;
    SaveGame* session_;
};

} // namespace qm
