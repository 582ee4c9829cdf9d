/*
 * Creates, finds and deletes sounds for the engine. Scene sounds go through the current scene and
 * fail with a log message when there is none, while auto sounds are global effects whose pointer
 * is never handed out. The command class only forwards to the engine core, which lets the script
 * sound manager reach these methods through an interface. Sounds for a save game are built
 * straight from their source, without needing a scene. Work that creates or deletes sounds runs
 * under the sound system's lock.
 */
#include "engine/EngineSoundCommands.h"

#include "audio/ScriptSoundManager.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundPackages.h"
#include "audio/SoundScriptBinding.h"
#include "audio/SoundSource.h"
#include "audio/SoundSystem.h"
#include "core/log/Log.h"
#include "engine/EngineCore.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"

namespace qm {

namespace {

constexpr float kAutoSoundMinDistance = 10.0f;

} // namespace

Sound* EngineCore::createSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags)
{
    // The hold lasts until the function returns, so the scene works with the sound packages under
    // the lock.
    SoundLockHold hold(*sound);
    Scene* scene = currentScene();
    if (!scene) {
        Log::error("Can't create sound [%s]: Create scene first", name);
        return nullptr;
    }
    return scene->createSound(sound->packages(), channel, name, soundName, flags);
}

bool EngineCore::deleteSceneSound(int32_t channel, const char* name)
{
    SoundLockHold hold(*sound);
    Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't delete sound [%s]: Create scene first", name);
    // Looking the sound up first gives an unknown name its own message. Mind the argument order:
    // findSound takes the name first, deleteSound the channel first.
    if (!scene->findSound(name, channel))
        return Log::error("Can't find scene sound [%s]: Sound Delete failed", name);
    return scene->deleteSound(channel, name);
}

Sound* EngineCore::findSceneSound(const char* name, int32_t channel)
{
    Scene* scene = currentScene();
    if (!scene) {
        Log::error("Can't search scene sounds: Create scene first");
        return nullptr;
    }
    return scene->findSound(name, channel);
}

// An unnamed global effect faded in from the offset that deletes itself when it ends.
bool EngineCore::playAutoSound(const char* soundName, double offset, float volume)
{
    SoundSystem& system = *sound;
    SoundLockHold hold(system);
    Sound* effect = system.createGlobalSound(nullptr, SOUND_CHANNEL_EFFECT, soundName, 0);
    if (!effect)
        return false;
    // The caller's volume is a factor and the sound's is a percentage: 0.5 becomes 50. At exactly
    // 1 the call is skipped and the new sound keeps the volume it was created with.
    if (volume != 1.0f)
        effect->setVolume(volume * 100.0f);
    effect->blendIn(0.0, offset);
    // Only a bool goes back to the caller, so nobody else could release this sound later.
    effect->askAutorelease();
    return true;
}

// An unnamed 3D global effect at the position, played with autorelease.
bool EngineCore::playAutoSound3D(const char* soundName, const Vector3& position)
{
    SoundSystem& system = *sound;
    SoundLockHold hold(system);
    Sound* effect = system.createGlobalSound(nullptr, SOUND_CHANNEL_EFFECT, soundName, SOUND_CREATE_3D);
    if (!effect)
        return false;
    // Position and minimum distance are set before play, so the effect does not start at a default
    // place. The result is that of play, so false can also mean that the sound was created but did
    // not start.
    effect->setPosition(position);
    effect->setMinimumDistance(kAutoSoundMinDistance);
    return effect->play(true);
}

Sound* EngineSoundCommands::createSceneSound(int32_t channel, const char* name, const char* soundName,
                                             uint32_t flags)
{
    return engine_.createSceneSound(channel, name, soundName, flags);
}

bool EngineSoundCommands::deleteSceneSound(int32_t channel, const char* name)
{
    return engine_.deleteSceneSound(channel, name);
}

Sound* EngineSoundCommands::findSceneSound(const char* name, int32_t channel)
{
    return engine_.findSceneSound(name, channel);
}

GameObject* createSoundForLoading(SoundSystem& system, const char* name, uint32_t channel)
{
    SoundLockHold hold(system);
    // The range is checked while the channel is still unsigned. A stored -1 arrives as 4294967295
    // and is rejected here, before the cast to a signed index.
    SoundSource* source = channel < uint32_t(kSoundChannelCount)
                              ? system.packages().findOrCreateSource(int32_t(channel), name)
                              : nullptr;
    std::unique_ptr<Sound> sound = source ? source->createSound(0, name, false) : nullptr;
    // A channel out of range, a missing source and a failed creation all end here with the same
    // message and a null result.
    if (!sound) {
        Log::systemError("Can't create new sound instance [%s] for loading", name);
        return nullptr;
    }
    // The repository holds it from here; the scene adopts it when it reads its lists.
    return sound.release();
}

void attachSoundScripts(EngineCore& e)
{
    // The registration keeps a reference to the manager, which belongs to the sound system, so
    // that system must outlive any run of the registration. The manager takes ownership of the
    // commands object.
    ScriptSoundManager& manager = e.sound->scriptManager();
    manager.setSceneCommands(std::make_unique<EngineSoundCommands>(e));
    e.scriptHost->registrations().set(ScriptRegistrations::kSound,
                                      [&manager](lua_State* L) { registerSoundScriptClasses(L, manager); });
}

} // namespace qm
