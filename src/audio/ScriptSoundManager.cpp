/*
 * Turns script calls into work on two sets of sounds: scene sounds, reached through the installed
 * scene commands, and global sounds, held by the sound system. A call checks its channel first,
 * then the scene where one is needed, and hands back the script object inside the sound rather
 * than the sound itself. The calls that create, delete or play global sounds, and the one that
 * sets a volume, hold the sound lock while they make their change.
 */
#include "audio/ScriptSoundManager.h"

#include "audio/SceneSoundCommands.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundSystem.h"
#include "core/log/Log.h"

namespace qm {

namespace {

SoundScript* scriptOf(Sound* sound)
{
    return sound ? &sound->script() : nullptr;
}

// For the two getters, which log a missing sound; the creating calls use scriptOf instead and add
// no message of their own for a null sound.
SoundScript* found(Sound* sound, const std::string& name)
{
    if (!sound)
        Log::error("Can't get sound with name [%s]: Not Found", name.c_str());
    return scriptOf(sound);
}

} // namespace

ScriptSoundManager::ScriptSoundManager(SoundSystem& system) : system_(system) {}

ScriptSoundManager::~ScriptSoundManager() = default;

void ScriptSoundManager::setSceneCommands(std::unique_ptr<SceneSoundCommands> commands)
{
    commands_ = std::move(commands);
}

// Accepts 0 up to kSoundChannelCount - 1. The volume calls make their own test, since they take
// SOUND_CHANNEL_MASTER as well.
bool ScriptSoundManager::validChannel(int32_t channel) const
{
    if (channel >= 0 && channel < kSoundChannelCount)
        return true;
    return Log::error("Use valid sound channel");
}

bool ScriptSoundManager::noScene() const
{
    if (commands_)
        return false;
    Log::error("Can't search scene sounds: Create scene first");
    return true;
}

bool ScriptSoundManager::test(int32_t channel, const std::string& name)
{
    // The channel is tested first and the || stops there, so a bad channel logs one message and
    // not a second one about the scene.
    if (!validChannel(channel) || noScene())
        return false;
    return commands_->findSceneSound(name.c_str(), channel) != nullptr;
}

SoundScript* ScriptSoundManager::get(int32_t channel, const std::string& name)
{
    if (!validChannel(channel) || noScene())
        return nullptr;
    return found(commands_->findSceneSound(name.c_str(), channel), name);
}

SoundScript* ScriptSoundManager::create(int32_t channel, const std::string& name, const std::string& soundName)
{
    if (!validChannel(channel))
        return nullptr;
    // Both names are checked before the scene, so an empty name is reported as a script error even
    // when no scene exists.
    if (name.empty()) {
        Log::scriptError("Can't create sound on channel [%s]: sound object name is EMPTY!!!", soundChannelKey(channel));
        return nullptr;
    }
    if (soundName.empty()) {
        Log::scriptError("Can't create sound [%s] on channel [%s]: ogg resource name is EMPTY!!!", name.c_str(),
                         soundChannelKey(channel));
        return nullptr;
    }
    if (!commands_) {
        Log::error("Can't create sound [%s]: Create scene first", name.c_str());
        return nullptr;
    }
    return scriptOf(commands_->createSceneSound(channel, name.c_str(), soundName.c_str(), 0));
}

bool ScriptSoundManager::remove(int32_t channel, const std::string& name)
{
    if (!validChannel(channel))
        return false;
    if (!commands_)
        return Log::error("Can't delete sound [%s]: Create scene first", name.c_str());
    return commands_->deleteSceneSound(channel, name.c_str());
}

bool ScriptSoundManager::globalTest(int32_t channel, const std::string& name)
{
    return validChannel(channel) && system_.findGlobalSound(channel, name.c_str()) >= 0;
}

SoundScript* ScriptSoundManager::globalGet(int32_t channel, const std::string& name)
{
    if (!validChannel(channel))
        return nullptr;
    const int32_t index = system_.findGlobalSound(channel, name.c_str());
    // A negative index means no match and must be caught before the cast, which would turn -1 into
    // a huge subscript.
    return found(index >= 0 ? system_.globalSounds(channel)[size_t(index)].get() : nullptr, name);
}

SoundScript* ScriptSoundManager::globalCreate(int32_t channel, const std::string& name, const std::string& soundName)
{
    if (!validChannel(channel))
        return nullptr;
    SoundLockHold hold(system_);
    return scriptOf(system_.createGlobalSound(name.c_str(), channel, soundName.c_str(), 0));
}

bool ScriptSoundManager::globalDelete(int32_t channel, const std::string& name)
{
    if (!validChannel(channel))
        return false;
    // Lookup and deletion share one hold, so no other holder of the lock can shift the list while
    // the index is in use.
    SoundLockHold hold(system_);
    return system_.deleteGlobalSoundAt(channel, system_.findGlobalSound(channel, name.c_str()), name.c_str());
}

SoundScript* ScriptSoundManager::globalPlay(int32_t channel, const std::string& name, const std::string& soundName)
{
    if (!validChannel(channel))
        return nullptr;
    SoundLockHold hold(system_);
    Sound* sound = system_.createGlobalSound(name.c_str(), channel, soundName.c_str(), 0);
    if (!sound)
        return nullptr;
    // True puts the sound in autorelease mode, so a later play of it from a script is refused.
    sound->play(true);
    return scriptOf(sound);
}

void ScriptSoundManager::setVolume(int32_t channel, float percent)
{
    SoundVolume* volume = channel == SOUND_CHANNEL_MASTER || (channel >= 0 && channel < kSoundChannelCount)
                              ? system_.volumes().entry(channel)
                              : nullptr;
    if (!volume) {
        Log::error("Use valid sound channel");
        return;
    }
    SoundLockHold hold(system_);
    // The percent is stored as a factor, 50 as 0.5, and getVolume multiplies it back to 50. The
    // new factor is written before applyVolumes runs, within the same hold.
    volume->scriptGain = percent * 0.01f;
    system_.applyVolumes(false);
}

float ScriptSoundManager::getVolume(int32_t channel)
{
    // Reads from a copy taken at this call, so the function holds no lock itself while it looks at
    // the entry.
    const SoundVolumes volumes = system_.volumesCopy();
    const SoundVolume* volume = channel == SOUND_CHANNEL_MASTER || (channel >= 0 && channel < kSoundChannelCount)
                                    ? volumes.entry(channel)
                                    : nullptr;
    if (!volume) {
        Log::error("Use valid sound channel");
        return 0.0f;
    }
    return volume->scriptGain * 100.0f;
}

} // namespace qm
