// Finding, creating and deleting the members of a scene.
#include "scene/Scene.h"
#include "scene/particle/Particle.h"

#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "scene/Light.h"
#include "scene/LightSetLibrary.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLight.h"
#include "scene/parts/SceneMemberFactory.h"
#include "scene/parts/SceneTriggersPart.h"
#include "scene/sky/Sky.h"
#include "script/ScriptReleaseQueue.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qm {

namespace {

constexpr const char* kCriticalScene = "---------------------- CRITICAL SCENE ERROR --------------------------------";
// Alive, shown, pushed and made ready at push.
constexpr uint32_t kLightUsable = (1u << 1) | (1u << 2) | (1u << 17) | (1u << 20);
// Shared by both light collectors, so an object gets at most seven lights whichever one fills its
// list.
constexpr size_t kMaxObjectLights = 7;

} // namespace

GameObject* Scene::findModel(const char* name, int32_t* position) const
{
    return models_.find(name, position);
}

GameObject* Scene::findSprite(const char* name, int32_t* position) const
{
    return sprites_.find(name, position);
}

GameObject* Scene::findParticle(const char* name, int32_t* position) const
{
    return particles_.find(name, position);
}

GameObject* Scene::findGrid(const char* name, int32_t* position) const
{
    return grids_.find(name, position);
}

GameObject* Scene::findLight(const char* name) const
{
    return lights_.find(name);
}

GameObject* Scene::findDialog(const char* name) const
{
    return dialogs_.find(name);
}

GameObject* Scene::findTrigger(const char* name) const
{
    // Triggers belong to a part the scene may not have; without it no trigger is found.
    return triggers_ ? triggers_->find(name) : nullptr;
}

GameObject* Scene::findObject(const char* name) const
{
    // The order decides between equal names: a model hides a light, particle or sprite of the same
    // name. Grids, dialogs and triggers are not searched here.
    for (const SceneMemberList* list : {&models_, &lights_, &particles_, &sprites_})
        if (GameObject* object = list->find(name))
            return object;
    return nullptr;
}

// Removes the handle, pops the object when asked, releases and deletes it.
bool Scene::removeMember(SceneMemberList& list, GameObject* object, bool popIt)
{
    // An object outside this list is left untouched, neither popped nor released.
    if (!list.remove(object))
        return false;
    if (popIt)
        object->pop();
    object->release();
    // Comes last, since pop and release still need the object. Callers must not use the pointer
    // after a true result.
    ScriptReleaseQueue::releaseObject(object);
    return true;
}

void Scene::takeDefaultLightSet(GameObject& model)
{
    // The set is the default for the current light mode; without one the model stays as it was
    // initialized. Uses context_->members unchecked, which holds because createModel has just made
    // the model through it.
    LightSet* set = lightSets_.defaultSet(lightMode());
    if (!set)
        return;
    if (set->name.empty()) {
        Log::systemError("Try to set model [%s] lightset to %s", model.name(), "NULL");
        return;
    }
    context_->members->applyModelLightSet(model, *set);
}

GameObject* Scene::createModel(const char* dataName, const char* name, const Pose& pose,
                               const ModelProperty* property, uint32_t flag)
{
    // Names are unique only within one kind: a sprite may share a model's name.
    if (findModel(name)) {
        Log::error("Object with name [%s] already exist in scene [%s]", name, this->name());
        return nullptr;
    }
    // A missing context or factory gives null as well, so it ends in the same error as a failed
    // creation.
    GameObject* model = context_ && context_->members ? context_->members->createModel(*this, dataName, name) : nullptr;
    if (!model) {
        Log::error("Cannot create model instance [%s] ( model data [%s]) in scene [%s]", name, dataName, this->name());
        return nullptr;
    }
    // Appended before it is initialized, because removeMember on the failure path below only
    // deletes what it finds in the list.
    models_.append(*model);
    if (!context_->members->initializeModel(*model, pose, flag)) {
        Log::error("%s", kCriticalScene);
        Log::error("Fail to initialize object [%s](model [%s]) for scene [%s]", name, dataName, this->name());
        // No pop here: the push comes further down, so the model was never pushed.
        removeMember(models_, model, false);
        return nullptr;
    }
    // Property and light set are applied before the push, so a model entering a pushed scene
    // already has both.
    if (property)
        context_->members->applyModelProperty(*model, *property);
    takeDefaultLightSet(*model);
    // In a scene that is not pushed, the new model only joins the list.
    if (flags_ & kPushed)
        model->push();
    progressTick();
    return model;
}

bool Scene::createModelFromRecord(size_t index, bool refresh)
{
    KzSceneDataInstance* scene = data();
    // An index past the end is refused without a log line: with three records, index 3 gives
    // false.
    if (!scene || index >= scene->objects.size())
        return false;
    const KzSceneDataInstance::Object& record = scene->objects[index];
    // On refresh a model that already exists counts as success and keeps its present pose and
    // properties. Without refresh the same name makes createModel fail.
    if (refresh && findModel(record.name.c_str()))
        return true;
    if (createModel(record.modelName.c_str(), record.name.c_str(), record.pose, &record.property, 0))
        return true;
    Log::error("\r\n\r\n%s\r\n\r\n", kCriticalScene);
    return Log::error(" Cannot create model instance '%s' ( model data [%s]) in scene [%s]", record.name.c_str(),
                      record.modelName.c_str(), name());
}

bool Scene::deleteModel(GameObject* model)
{
    // The membership test keeps a model of another scene from being deleted through this one.
    if (!model || models_.indexOf(model) < 0)
        return Log::error("Can't find model object [%s] in scene [%s]", model ? model->name() : "NULL", name());
    return removeMember(models_, model, !model->isHidden());
}

GameObject* Scene::createSprite(const char* sourceName, const char* name, const Pose& pose)
{
    if (findSprite(name)) {
        Log::error("Sprite with name [%s] already exist in scene [%s]", name, this->name());
        return nullptr;
    }
    GameObject* sprite =
        context_ && context_->members ? context_->members->createSprite(*this, sourceName, name) : nullptr;
    if (!sprite) {
        Log::error("Cannot create sprite instance [%s] ( model data [%s]) in scene [%s]", name, sourceName,
                   this->name());
        return nullptr;
    }
    // The same order as for models: append, initialize, then push, with an unpopped removal when
    // initializing fails. Sprites take no property and no light set.
    sprites_.append(*sprite);
    if (!context_->members->initializeSprite(*sprite, pose)) {
        Log::error("%s", kCriticalScene);
        Log::error("Fail to initialize sprite [%s](source [%s]) for scene [%s]", name, sourceName, this->name());
        removeMember(sprites_, sprite, false);
        return nullptr;
    }
    if (flags_ & kPushed)
        sprite->push();
    progressTick();
    return sprite;
}

bool Scene::createSpriteFromRecord(size_t index, bool refresh)
{
    KzSceneDataInstance* scene = data();
    if (!scene || index >= scene->sprites.size())
        return false;
    const KzSceneDataInstance::Sprite& record = scene->sprites[index];
    // On refresh an existing sprite is accepted as it stands; its pose is not set back to the
    // record's.
    if (refresh && findSprite(record.name.c_str()))
        return true;
    if (createSprite(record.sourceName.c_str(), record.name.c_str(), record.pose))
        return true;
    Log::error("%s", kCriticalScene);
    return Log::error(" Cannot create sprite instance '%s' ( model data [%s]) in scene [%s]", record.name.c_str(),
                      record.sourceName.c_str(), name());
}

bool Scene::deleteSprite(GameObject* sprite)
{
    if (!sprite || sprites_.indexOf(sprite) < 0)
        return Log::error("Can't find sprite object [%s] in scene [%s]", sprite ? sprite->name() : "NULL", name());
    return removeMember(sprites_, sprite, !sprite->isHidden());
}

GameObject* Scene::createParticle(const char* name, const char* dataName, const Vector3& size, const Pose& pose)
{
    if (findParticle(name)) {
        Log::error("Particle with name [%s] already exist: Name can't be duplicated", name);
        return nullptr;
    }
    GameObject* particle =
        context_ && context_->members ? context_->members->createParticle(*this, dataName, name) : nullptr;
    if (!particle) {
        Log::error("Cannot create particle instance [%s] ( particle data [%s]) in scene [%s]", name, dataName,
                   this->name());
        return nullptr;
    }
    // In the list before initializing, so the failure path can remove it again. The size is handed
    // over only at the initialize step.
    particles_.append(*particle);
    if (!context_->members->initializeParticle(*particle, pose, size)) {
        Log::error("%s", kCriticalScene);
        Log::error("Fail to initialize particle");
        removeMember(particles_, particle, false);
        return nullptr;
    }
    if (flags_ & kPushed)
        particle->push();
    progressTick();
    return particle;
}

bool Scene::deleteParticle(GameObject* particle)
{
    if (!particle || particles_.indexOf(particle) < 0)
        return Log::error("Can't find particle object [%s] in scene [%s]", particle ? particle->name() : "NULL",
                          name());
    // Only a pushed particle is popped on its way out.
    const auto* object = dynamic_cast<const Particle*>(particle);
    // An object that is not a Particle has no flag to ask, so it is popped in any case.
    return removeMember(particles_, particle, !object || (object->flags() & Particle::kPushed));
}

GameObject* Scene::addLight(const char* name, const char* dataName, bool noPush)
{
    if (findLight(name)) {
        Log::error("Can't add light [%s] to scene [%s]: Name already used", name, this->name());
        return nullptr;
    }
    GameObject* light = context_ && context_->members ? context_->members->createLight(*this, dataName, name) : nullptr;
    if (!light) {
        Log::error("Can't add light [%s] to scene [%s]", name, this->name());
        return nullptr;
    }
    // Lights have no initialize step here, so nothing after the append can fail or needs undoing.
    lights_.append(*light);
    // With noPush the light stays unpushed even though the scene is pushed; the caller then has to
    // push it.
    if ((flags_ & kPushed) && !noPush)
        light->push();
    progressTick();
    return light;
}

bool Scene::deleteLight(GameObject* light)
{
    if (!light || lights_.indexOf(light) < 0)
        return Log::error("Can't delete light [%s] from scene [%s]: Light not found", light ? light->name() : "NULL",
                          name());
    // Bit 17 is the pushed flag that kLightUsable also tests. The cast relies on lights_ holding
    // nothing but Light objects.
    const bool pushed = (static_cast<Light*>(light)->lightFlags() & (1u << 17)) != 0;
    return removeMember(lights_, light, pushed);
}

bool Scene::createLightsFromData()
{
    KzSceneDataInstance* scene = data();
    if (!scene)
        return Log::error("Can't initialize scene [%s] lights: Allocate scene data first", name());
    bool result = true;
    for (const auto& light : scene->lights) {
        // The instance is named after the scene and its data after the record. A scene "park_2"
        // made from record "park" gets light "park_2.lamp" with data "park.lamp", so scenes of one
        // record can share light data.
        const std::string lightName = std::string(name()) + "." + light->name;
        const std::string dataName = std::string(record_->name()) + "." + light->name;
        // addLight stands left of the &&, so it runs for every light even after one has failed; a
        // single failure still makes the result false.
        result = addLight(lightName.c_str(), dataName.c_str(), false) != nullptr && result;
    }
    return result;
}

// The result tells whether the list is full, not whether lights were found: with five matches out
// holds five handles and the answer is false. Lights are taken in list order, so later ones are
// dropped once seven are in.
bool Scene::collectLightsForObject(std::vector<uint32_t>& out, const Intersection& volume, const LightSet* set) const
{
    out.clear();
    if (!set)
        return false;
    for (size_t i = 0; i < lights_.size(); ++i) {
        auto* light = static_cast<Light*>(lights_.at(i));
        // All four bits are needed, hence the comparison with the whole mask and not with zero.
        // The light must also belong to the very set asked for, compared by pointer.
        if (!light || (light->lightFlags() & kLightUsable) != kLightUsable || light->currentLightSet() != set)
            continue;
        const Intersection* filter = light->filterVolume();
        // A light without a filter volume reaches every object.
        if (filter && !filter->intersects(volume))
            continue;
        out.push_back(lights_.handle(i));
        if (out.size() >= kMaxObjectLights)
            return true;
    }
    return false;
}

// A light's own tests are made once for every volume; each list stops where it is full.
void Scene::collectLightsForObjects(std::span<std::vector<uint32_t>* const> outs,
                                    std::span<const Intersection* const> volumes, const LightSet* set) const
{
    // Every list is cleared, including those without a matching volume: with three lists and two
    // volumes the third ends up empty.
    for (std::vector<uint32_t>* out : outs)
        out->clear();
    const size_t count = std::min(outs.size(), volumes.size());
    // Counts the lists that still have room; at zero the walk over the lights can stop early.
    size_t open = count;
    // A null set ends the loop before its first step, leaving the lists empty.
    for (size_t i = 0; set && open > 0 && i < lights_.size(); ++i) {
        auto* light = static_cast<Light*>(lights_.at(i));
        if (!light || (light->lightFlags() & kLightUsable) != kLightUsable || light->currentLightSet() != set)
            continue;
        const Intersection* filter = light->filterVolume();
        for (size_t k = 0; k < count; ++k) {
            std::vector<uint32_t>& out = *outs[k];
            // The size test comes first, so a full list costs no more intersection tests. Each
            // list receives the same lights in the same order as collectLightsForObject would give
            // for its volume.
            if (out.size() >= kMaxObjectLights || (filter && !filter->intersects(*volumes[k])))
                continue;
            out.push_back(lights_.handle(i));
            // The comparison counts as 1 only for the push that fills the list. Full lists are
            // skipped above, so each is subtracted once.
            open -= out.size() >= kMaxObjectLights;
        }
    }
}

GameObject* Scene::createDialog(const char* name, bool main)
{
    // A main dialog blocks a new one only while it is still among this scene's dialogs; a leftover
    // handle to a dialog that is gone does not.
    if (main && mainDialog_ != 0 && dialogs_.indexOf(resolveObjectHandle(mainDialog_)) >= 0) {
        Log::error("Can't create new main scene dialog: Delete old main scene dialog first");
        return nullptr;
    }
    if (findDialog(name)) {
        Log::error("Dialog with name [%s] already exist in scene [%s]", name, this->name());
        return nullptr;
    }
    std::string dataName;
    std::string label;
    // The one name yields both the data name and the label, and the dialog is created from these
    // two. A missing context or factory is reported the same way as a name that cannot be split.
    if (!context_ || !context_->members || !context_->members->splitDialogName(name, dataName, label)) {
        Log::error("Can't validate dialog name");
        return nullptr;
    }
    GameObject* dialog = context_->members->createDialog(*this, dataName.c_str(), label.c_str());
    if (!dialog) {
        Log::error("Cannot create dialog instance [%s] (in scene [%s]", name, this->name());
        return nullptr;
    }
    dialogs_.append(*dialog);
    if (flags_ & kPushed)
        dialog->push();
    progressTick();
    // Recorded only once the dialog exists, so a failed creation leaves mainDialog_ as it was.
    if (main)
        mainDialog_ = makeObjectHandle(dialog);
    return dialog;
}

bool Scene::deleteDialog(const char* name)
{
    GameObject* dialog = findDialog(name);
    if (!dialog)
        return Log::error("delDialog(): Can't find dialog object [%s] in scene [%s]", name, this->name());
    // Cleared before the dialog is released, so mainDialogPart() no longer looks for it. Deleting
    // any other dialog leaves the main one in place.
    if (objectHandleId(mainDialog_) == dialog->id())
        mainDialog_ = 0;
    return removeMember(dialogs_, dialog, true);
}

GameObject* Scene::createGrid(const char* name)
{
    if (findGrid(name)) {
        Log::error("Grid with name [%s] already exist in scene [%s]", name, this->name());
        return nullptr;
    }
    GameObject* grid = context_ && context_->members ? context_->members->createGrid(*this, name) : nullptr;
    if (!grid) {
        Log::error("Cannot create grid instance [%s] in scene [%s]", name, this->name());
        return nullptr;
    }
    // Grids need no separate initialize step, so there is no failure to undo after the append.
    grids_.append(*grid);
    return grid;
}

bool Scene::deleteGrid(GameObject* grid)
{
    // Only a grid in this scene's own list can be deleted; null and foreign grids end in the
    // error.
    if (!grid || grids_.indexOf(grid) < 0)
        return Log::error("Can't find grid object [%s] in scene [%s]", grid ? grid->name() : "NULL", name());
    return removeMember(grids_, grid, !grid->isHidden());
}

} // namespace qm
