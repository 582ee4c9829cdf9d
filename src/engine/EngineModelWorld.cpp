/*
 * Carries out model requests that reach beyond the model itself: sounds and voices, particles,
 * script variables and events, sprites and the main character. Scene lookups made here use the
 * engine's current scene, not the model's parent. Voices are known by sound name, so startVoice,
 * voicePlaying and stopVoice must be given the same name to mean the same voice. Missing services
 * or objects give null, false or -1 instead of stopping the caller.
 */
#include "engine/EngineModelWorld.h"

#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "core/log/Log.h"
#include "core/math/Random.h"
#include "engine/EngineCore.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"
#include "scene/particle/Particle.h"
#include "scene/sprite/Sprite.h"
#include "script/ScriptHost.h"
#include "script/ScriptStringArgs.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableDatabases.h"

#include <algorithm>

namespace qm {

GameObject* EngineModelWorld::attachedChild(const Model& model)
{
    Scene* scene = engine_.currentScene();
    if (!scene)
        return nullptr;
    // Links are compared with the low 24 bits of the model's id: an id of 0x01000005 matches a
    // link target of 5. Only the scene's model list is searched, and the first match wins.
    for (GameObject* object : scene->models().objects())
        if (object && object != &model && object->link().target() == (uint32_t(model.id()) & 0xffffffu))
            return object;
    return nullptr;
}

void EngineModelWorld::playAutoSound3D(const char* sound, const Vector3& position)
{
    if (engine_.sound)
        engine_.playAutoSound3D(sound, position);
}

bool EngineModelWorld::runParticleEvent(const char* name, bool leave, const FrameTimeStep& step)
{
    // The cast gives null both for an unknown name and for an object that is not a particle, so
    // either case answers false.
    auto* particle = dynamic_cast<Particle*>(resolveObjectHandle(engine_.findParticle(name, false)));
    if (!particle)
        return false;
    if (leave) {
        particle->setFlags(particle->flags() | Particle::kPaused);
    } else {
        // Entering lifts the pause before the emitters restart, while leaving only sets the pause
        // and does not touch the emitters.
        particle->setFlags(particle->flags() & ~Particle::kPaused);
        particle->restartEmitters(step);
    }
    return true;
}

bool EngineModelWorld::scriptVariable(const std::string& path, std::string& out)
{
    ScriptVariable* globals = engine_.scriptVariables ? engine_.scriptVariables->globals.tree() : nullptr;
    if (!globals) {
        Log::error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
        return false;
    }
    // An absent variable is an ordinary false without a log entry, unlike the missing tree above.
    // Testing first means get is reached only for a path that exists, and out stays unchanged
    // otherwise.
    if (!globals->test(path.c_str()))
        return false;
    out = globals->get(path.c_str())->toText();
    return true;
}

void EngineModelWorld::postScriptEvent(const char* event, const std::vector<std::string>& args,
                                       const char* description)
{
    if (!engine_.scriptHost)
        return;
    ScriptStringArgs record;
    // The event name must come first, with the arguments after it in order: "open" with {"door",
    // "2"} becomes open, door, 2.
    record.add(event);
    for (const std::string& arg : args)
        record.add(arg);
    engine_.scriptHost->postEvent(description, record);
}

bool EngineModelWorld::startVoice(const Model&, const char* sound, const char* source, double& duration)
{
    if (!engine_.sound)
        return false;
    Sound* voice = engine_.createSceneSound(SOUND_CHANNEL_VOICE, sound, source, 0);
    if (!voice)
        return false;
    voice->play(false);
    // The duration is written only when a voice was created, so callers must not read it after a
    // false result.
    duration = voice->sourceDuration();
    return true;
}

bool EngineModelWorld::voicePlaying(const Model&, const char* sound)
{
    Sound* voice = engine_.sound ? engine_.findSceneSound(sound, SOUND_CHANNEL_VOICE) : nullptr;
    return voice && voice->isPlaying();
}

bool EngineModelWorld::stopVoice(const Model&, const char* sound)
{
    Sound* voice = engine_.sound ? engine_.findSceneSound(sound, SOUND_CHANNEL_VOICE) : nullptr;
    if (!voice)
        return false;
    if (voice->isPlaying())
        voice->stop(true);
    // The sound is deleted even if it had already finished, so voice must not be used after this
    // call.
    engine_.deleteSceneSound(SOUND_CHANNEL_VOICE, sound);
    return true;
}

// Returns 1 when the list changed, 0 when the sprite was already in the wanted state for this
// model, and -1 when there is no such sprite.
int32_t EngineModelWorld::setSpriteHidden(const Model& model, const char* name, bool hide)
{
    Scene* scene = engine_.currentScene();
    auto* sprite = scene ? dynamic_cast<Sprite*>(scene->findSprite(name)) : nullptr;
    if (!sprite)
        return -1;
    std::vector<int32_t>& list = sprite->objectHideList();
    const int32_t id = model.id();
    const auto found = std::find(list.begin(), list.end(), id);
    if (hide) {
        // Refusing a second entry keeps each id in the list at most once, so a single removal is
        // enough to show the sprite again.
        if (found != list.end())
            return 0;
        list.push_back(id);
        return 1;
    }
    if (found == list.end())
        return 0;
    *found = list.back();
    // The last entry has just been copied over the removed one, which avoids shifting the rest but
    // does not keep the order: removing 4 from {4, 7, 9} leaves {9, 7}.
    list.pop_back();
    return 1;
}

GameObject* EngineModelWorld::mainCharacter()
{
    Scene* scene = engine_.currentScene();
    return scene && scene->mainCharacter() ? resolveObjectHandle(scene->mainCharacter()) : nullptr;
}

bool EngineModelWorld::mainDialogPlaying()
{
    const Scene* scene = engine_.currentScene();
    return scene && scene->isMainDialogPlaying();
}

float EngineModelWorld::randomUnit()
{
    // Without the qm:: this would call the member itself and recurse without end.
    return float(qm::randomUnit());
}

} // namespace qm
