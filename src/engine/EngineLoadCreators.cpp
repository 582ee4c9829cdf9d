/*
 * Rebuilds saved objects by name while a saved state is loaded. Kinds that live in a scene find
 * their parent by id in the object repository, so that scene must be there before its children are
 * created. Creation then goes to the attached scene services, the dialog manager or a class's own
 * factory. createInScene is the shared failure path: it creates nothing, logs which precondition
 * was missing and returns null. Scene services and the dialog manager are attached after
 * construction, and until then the kinds that depend on them fail with a log entry.
 */
#include "engine/EngineLoadCreators.h"

#include "core/log/Log.h"
#include "engine/EngineScenes.h"
#include "engine/EngineSoundCommands.h"
#include "game/Dialog.h"
#include "game/DialogDataManager.h"
#include "game/TriggerStatic.h"
#include "objects/GameObject.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "physics/PhysicsTrigger.h"
#include "scene/Light.h"
#include "scene/Scene.h"

namespace qm {

GameObject* EngineLoadCreators::createSceneForLoading(const char* name)
{
    // Without attached scene services nothing is looked up, and the caller gets null with the same
    // log entry as for a failed creation.
    GameObject* scene = scenes_ ? Scene::create(scenes_->sceneData.findOrCreate(name), scenes_->context) : nullptr;
    if (!scene)
        Log::error("Can't create scene [%s] for loading", name);
    return scene;
}

GameObject* EngineLoadCreators::createPhysicsSceneForLoading(const char* name)
{
    return new PhysicsScene(name ? name : "", PhysicsSystem::current());
}

GameObject* EngineLoadCreators::createPhysicsModelForLoading(const char* name)
{
    // A model needs a current physics system, both for its data entry and for itself; without one
    // the result is null and logged.
    PhysicsSystem* physics = PhysicsSystem::current();
    PhysicsModel* model =
        physics ? PhysicsModel::createForRestore(physics->models().findOrCreate(name ? name : ""), physics) : nullptr;
    if (!model)
        Log::error("Can't create physics model [%s] for loading", name);
    return model;
}

GameObject* EngineLoadCreators::createPhysicsTriggerForLoading(const char* name)
{
    // Its trigger and physics scene come with its state, its actor with the snapshot.
    return new PhysicsTrigger(name ? name : "");
}

GameObject* EngineLoadCreators::createParticleForLoading(const char* name, int32_t parentSceneId)
{
    // Two kinds of failure are kept apart here: a missing service or parent goes to createInScene
    // for its message, while a failed creation in a valid scene is logged below. Light, sprite and
    // grid follow the same pattern.
    if (!scenes_ || !hasScene(parentSceneId))
        return createInScene("particle", name, parentSceneId);
    // hasScene has just confirmed that this id is present and of the scene kind, which is what
    // permits dereferencing the second lookup and the static_cast.
    auto& scene = static_cast<Scene&>(*objects_.find(parentSceneId));
    GameObject* particle = scenes_->createParticleForLoading(scene, name);
    if (!particle)
        Log::error("Can't create particle [%s] for loading", name);
    return particle;
}

GameObject* EngineLoadCreators::createModelForLoading(const char* name, int32_t parentSceneId)
{
    GameObject* scene = objects_.find(parentSceneId);
    GameObject* model = scene && scene->kind() == GO_SCENE && scenes_
                            ? scenes_->createModelForLoading(static_cast<Scene&>(*scene), name)
                            : nullptr;
    // Missing services, a missing parent and a failed creation all end in createInScene, so each
    // gives one log entry: "Can't find parent scene" if the id is no scene, "Can't create"
    // otherwise.
    return model ? model : createInScene("model", name, parentSceneId);
}

GameObject* EngineLoadCreators::createLightForLoading(const char* name, int32_t parentSceneId)
{
    if (!scenes_ || !hasScene(parentSceneId))
        return createInScene("light", name, parentSceneId);
    auto& scene = static_cast<Scene&>(*objects_.find(parentSceneId));
    // The light data entry is looked up here by name, with a null name read as empty, and handed
    // to the light's own factory.
    GameObject* light = Light::createInScene(true, scenes_->lightData.findOrCreate(name ? name : ""), scene, nullptr);
    if (!light)
        Log::error("Can't create light [%s] for loading", name);
    return light;
}

GameObject* EngineLoadCreators::createSpriteForLoading(const char* name, int32_t parentSceneId)
{
    if (!scenes_ || !hasScene(parentSceneId))
        return createInScene("sprite", name, parentSceneId);
    auto& scene = static_cast<Scene&>(*objects_.find(parentSceneId));
    GameObject* sprite = scenes_->createSpriteForLoading(scene, name);
    if (!sprite)
        Log::error("Can't create sprite [%s] for loading", name);
    return sprite;
}

GameObject* EngineLoadCreators::createGridForLoading(const char* name, int32_t parentSceneId)
{
    if (!scenes_ || !hasScene(parentSceneId))
        return createInScene("grid", name, parentSceneId);
    auto& scene = static_cast<Scene&>(*objects_.find(parentSceneId));
    GameObject* grid = scenes_->createGridForLoading(scene, name);
    if (!grid)
        Log::error("Can't create grid [%s] for loading", name);
    return grid;
}

GameObject* EngineLoadCreators::createDialogForLoading(const char* name, int32_t parentSceneId)
{
    // Dialogs depend on the dialog manager, not on the scene services, so they can be restored
    // with only attachDialogs done.
    if (!dialogs_ || !hasScene(parentSceneId))
        return createInScene("dialog", name, parentSceneId);
    auto& scene = static_cast<Scene&>(*objects_.find(parentSceneId));
    // The saved name is "resource.label", or the resource alone (no label: the restored
    // dialog ends at its first update).
    const std::string saved = name ? name : "";
    // The split is at the first dot, so "intro.start.2" gives resource "intro" and label
    // "start.2". Without a dot, find returns npos and substr(0, npos) below takes the whole name
    // as the resource.
    const size_t dot = saved.find('.');
    const std::string label = dot == std::string::npos ? std::string() : saved.substr(dot + 1);
    GameObject* dialog =
        KzDialogData::createDialog(dialogs_->findOrCreate(saved.substr(0, dot)), scene, label.c_str());
    if (!dialog)
        Log::error("Can't create dialog [%s] for loading", name);
    return dialog;
}

GameObject* EngineLoadCreators::createTriggerForLoading(const char* name, uint32_t triggerType, int32_t parentSceneId)
{
    // The parent must pass both the kind check and the cast to Scene; failing either is reported
    // as a missing parent.
    auto* scene = hasScene(parentSceneId) ? dynamic_cast<Scene*>(objects_.find(parentSceneId)) : nullptr;
    if (!scene) {
        Log::systemError("Can't find parent scene for trigger [%s] for loading", name);
        return nullptr;
    }
    // Type 0 is the single type that can be restored; another value ends in null before anything
    // is created.
    if (triggerType != 0) {
        Log::systemError("Invalid trigger type [%s] for loading", name);
        return nullptr;
    }
    return TriggerStatic::createForLoading(*scene, name ? name : "");
}

// The parent scene id is ignored, so a sound is restored even if no such scene exists; only the
// sound system is required.
GameObject* EngineLoadCreators::createSoundForLoading(const char* name, uint32_t channel, int32_t)
{
    if (!sound_) {
        Log::systemError("Can't create new sound instance [%s] for loading", name);
        return nullptr;
    }
    // The qm:: is needed because the member function of the same name hides the free one inside
    // this class.
    return qm::createSoundForLoading(*sound_, name, channel);
}

GameObject* EngineLoadCreators::createInScene(const char* kindName, const char* name, int32_t parentSceneId)
{
    // With the parent present, the cause lies elsewhere: a service that is not attached, or a
    // model whose creation returned null.
    if (!hasScene(parentSceneId))
        Log::error("Can't find parent scene for %s [%s]", kindName, name);
    else
        Log::error("Can't create %s [%s] for loading", kindName, name);
    return nullptr;
}

bool EngineLoadCreators::hasScene(int32_t id) const
{
    // The repository holds objects of other kinds too, so finding the id is not enough: callers
    // cast the result to Scene on the strength of this check.
    const GameObject* object = objects_.find(id);
    return object && object->kind() == GO_SCENE;
}

} // namespace qm
