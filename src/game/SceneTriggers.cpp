/*
 * Passes trigger events on to script functions and keeps the names of those functions across
 * saves. One object at a time is registered as the current instance, through a plain pointer that
 * owns nothing. Queued handlers are posted to the script host as events with their string
 * arguments.
 */
#include "game/SceneTriggers.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/SaveGame.h"
#include "game/Trigger.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"
#include "script/ScriptStringArgs.h"

namespace qm {

namespace {

SceneTriggers* current = nullptr;

} // namespace

SceneTriggers::~SceneTriggers()
{
    // Only the registered object clears the pointer, so destroying one that was already replaced
    // leaves its successor in place.
    if (current == this)
        current = nullptr;
    releaseScriptHandle();
}

SceneTriggers* SceneTriggers::instance()
{
    return current;
}

void SceneTriggers::setInstance(SceneTriggers* triggers)
{
    current = triggers;
}

void SceneTriggers::queue(const std::string& handler, std::string_view object, std::string_view trigger)
{
    if (!host_ || handler.empty())
        return;
    ScriptStringArgs record(handler, object, trigger);
    host_->postEvent({}, record);
}

Trigger* SceneTriggers::find(const char* name) const
{
    Scene* scene = session_ ? session_->currentScene() : nullptr;
    GameObject* found = scene && name ? scene->findTrigger(name) : nullptr;
    // The kind is checked before the cast, since the scene's lookup returns a general game object.
    return found && found->kind() == GO_TRIGGER ? static_cast<Trigger*>(found) : nullptr;
}

int32_t SceneTriggers::write(DataStream& stream) const
{
    StreamWriter out(stream);
    for (const std::string* text : {&onEnter, &onLeave})
        out.u32(uint32_t(text->size())).bytes(text->data(), int32_t(text->size()));
    return out.result();
}

int32_t SceneTriggers::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    std::string enter = in.lengthPrefixedString(kSavedNameLimit);
    std::string leave = in.lengthPrefixedString(kSavedNameLimit);
    if (in.failed())
        return -1;
    // Assigning through c_str() ends the name at its first null character, so five saved bytes
    // "ab", null, "cd" become "ab".
    onEnter = enter.c_str();
    onLeave = leave.c_str();
    return stream.tell() - start;
}

} // namespace qm
