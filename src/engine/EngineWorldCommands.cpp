/*
 * Forwards the world commands to the engine, to the voice functions or to the operating system.
 * Little is decided here: the methods mostly pass arguments and results through, and a few turn a
 * missing list, path or string into a plain value. Models are named by object id and resolved
 * further down, so this class holds no pointers to them.
 */
#include "engine/EngineWorldCommands.h"

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "engine/EngineCore.h"
#include "engine/GameState.h"
#include "platform/os/OpenUrl.h"
#include "scene/members/SceneMemberList.h"

namespace qm {

bool EngineWorldCommands::paused() const
{
    return (engine_.engineFlags & ENGINE_PAUSED) != 0;
}

void EngineWorldCommands::setPaused(bool on)
{
    // Pausing goes through the engine instead of writing the flag that paused() reads.
    engine_.setPaused(on);
}

void EngineWorldCommands::quitGame()
{
    engine_.quitFromScript();
}

bool EngineWorldCommands::setMainCharacter(const char* name)
{
    return engine_.setMainCharacter(name);
}

int32_t EngineWorldCommands::objectCount(int32_t kind) const
{
    const SceneMemberList* list = engine_.objectListOfKind(kind);
    // A kind without a list counts as zero objects.
    return list ? int32_t(list->size()) : 0;
}

int32_t EngineWorldCommands::enumObjectFind(const char* name, int32_t kind) const
{
    return engine_.enumObjectFind(name, kind);
}

std::string EngineWorldCommands::enumObjectName(int32_t index, int32_t kind) const
{
    return engine_.enumObjectName(index, kind);
}

bool EngineWorldCommands::customizeByName(int32_t kind, const char* part, bool visible)
{
    return engine_.customizeByName(kind, part, visible);
}

bool EngineWorldCommands::openWeb(const char* address)
{
    // A null address becomes an empty string before it reaches the system call.
    return os::openUrl(address ? address : "");
}

std::string EngineWorldCommands::locale() const
{
    const char* language = engine_.paths ? engine_.paths->get(AppPaths::kLanguage) : nullptr;
    // The result is never empty: "fr" stays "fr", while missing paths, a null or an empty setting
    // all give "en".
    return language && *language ? language : "en";
}

bool EngineWorldCommands::setSceneLightSet(const char* trigger, const char* lightSet, int32_t mode)
{
    return engine_.setSceneLightSet(trigger, lightSet, mode);
}

bool EngineWorldCommands::setScenePhysicsVisible(const char* element, bool visible)
{
    return engine_.setScenePhysicsVisible(element, visible);
}

bool EngineWorldCommands::generateRainMap()
{
    return engine_.generateRainMap();
}

bool EngineWorldCommands::catchAim()
{
    return engine_.catchAim();
}

bool EngineWorldCommands::alignAim(const char* target)
{
    return engine_.alignAim(target);
}

bool EngineWorldCommands::playAnimationSequence(uint32_t object, int32_t channel, const char* sequence)
{
    // A bad id or a channel outside 0 to 4 is caught and logged in the engine's method, not here.
    return engine_.playAnimationSequence(object, channel, sequence);
}

bool EngineWorldCommands::objectVoice(uint32_t model, const char* voice)
{
    // This and the next two calls go to free functions in EngineVoiceCommands.cpp, which resolve
    // the id themselves and don't use engine_.
    return object_voice(model, voice);
}

bool EngineWorldCommands::testVoice(uint32_t model)
{
    return test_voice(model);
}

bool EngineWorldCommands::stopVoice(uint32_t model)
{
    return stop_voice(model);
}

uint32_t EngineWorldCommands::resolveDialogAlias(const char* alias) const
{
    return engine_.resolveDialogAlias(alias);
}

} // namespace qm
