/*
 * Ties waypoints to live scene objects through the handle each waypoint keeps. push() looks for an
 * object that already exists under the waypoint's name, createInstance() makes one,
 * applyToInstance() copies the waypoint's state onto it, and releaseInstance() removes it and
 * zeroes the handle. For models, particles and lights, refresh() combines these: it releases an
 * object that no longer fits, creates one if the handle is 0, and applies the state. Scenes come
 * from one shared host, and without it there is no current scene to search or create in.
 */
#include "scene/waypoint/KzPose_Instance.h"

#include "core/log/Log.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsModel.h"
#include "scene/Light.h"
#include "scene/Scene.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleScripts.h"
#include "scene/waypoint/WaypointInstanceHost.h"
#include "script/ScriptReleaseQueue.h"

namespace qm {

namespace {

// Shared by the waypoints and not owned. It must stay valid until it is replaced or set to null.
WaypointInstanceHost* host = nullptr;

// The top bit of a model's flags, 0x80000000, which KzPose_Model::clearInstanceFlag() takes away.
constexpr uint32_t kModelWaypointFlag = 1u << 31;

// The scene that owns the object, else the current one.
Scene* sceneOf(const GameObject& object)
{
    // The parent id is looked up afresh, and the kind is tested before the static_cast because the
    // id may lead to something other than a scene.
    GameObject* owner = ObjectRepository::current().find(object.parentSceneId());
    if (owner && owner->kind() == GO_SCENE)
        return static_cast<Scene*>(owner);
    return host ? host->currentScene() : nullptr;
}

// "[name]" unless the name already begins with "[".
std::string bracketed(const std::string& name)
{
    // "walk" becomes "[walk]", while "[walk]" and an empty name stay as they are. The empty test
    // comes first because front() needs at least one character.
    return name.empty() || name.front() == '[' ? name : "[" + name + "]";
}

// The pose with its axes scaled by the size.
Pose scaledPose(const Pose& pose, const Vector3& size)
{
    Pose out = pose;
    out.rotation.row[0] = out.rotation.row[0] * size.x;
    out.rotation.row[1] = out.rotation.row[1] * size.y;
    out.rotation.row[2] = out.rotation.row[2] * size.z;
    return out;
}

} // namespace

void KzPose_Instance::setInstanceHost(WaypointInstanceHost* value)
{
    host = value;
}

WaypointInstanceHost* KzPose_Instance::instanceHost()
{
    return host;
}

Scene* KzPose_Instance::currentScene()
{
    return host ? host->currentScene() : nullptr;
}

// The handle is resolved on each call and may no longer lead to an object, so callers test the
// returned pointer even when handle is not 0.
GameObject* KzPose_Instance::instance() const
{
    return handle != 0 ? resolveObjectHandle(handle) : nullptr;
}

// Trigger

bool KzPose_Trigger::push()
{
    // A handle restored from a save is kept as it is. Otherwise the trigger is found by name and
    // never created here; a failed search is logged but still returns true.
    if (handle != 0)
        return true;
    Scene* scene = currentScene();
    if (GameObject* trigger = scene ? scene->findTrigger(name.c_str()) : nullptr)
        handle = makeObjectHandle(trigger);
    else
        Log::error("Can't push WP trigger [%s]: Trigger NOT created. Waypoints data changed??", name.c_str());
    return true;
}

bool KzPose_Trigger::createInstance()
{
    Scene* scene = currentScene();
    // A scene can only come from a host, so host is not null when it is used here. The host
    // returns the handle itself, with 0 counting as failure.
    handle = scene ? host->addStaticTrigger(*scene, *this) : 0;
    return handle != 0;
}

bool KzPose_Trigger::releaseInstance()
{
    if (GameObject* trigger = instance()) {
        Scene* scene = sceneOf(*trigger);
        if (!scene || !host || !host->removeTrigger(*scene, *trigger))
            Log::error("Fail to release trigger %s", name.c_str());
    }
    // The handle is dropped even if the removal failed and was logged, so the waypoint can create
    // a new trigger.
    handle = 0;
    return true;
}

// Model

bool KzPose_Model::push()
{
    // A waypoint without a model name has nothing to find, which is a warning and not a failure.
    if (modelName.empty()) {
        Log::scriptInfo("WP Warning: for object point [%s] NOT defined model name", name.c_str());
        return true;
    }
    if (handle != 0)
        return true;
    Scene* scene = currentScene();
    if (GameObject* model = scene ? scene->findModel(name.c_str()) : nullptr)
        handle = makeObjectHandle(model);
    else
        Log::error("Can't push WP object [%s] (model [%s]): Model NOT created. Waypoints changes after this save???",
                   name.c_str(), modelName.c_str());
    return true;
}

bool KzPose_Model::createInstance()
{
    // Tests the object and not the handle, so a handle that no longer resolves does not block a
    // new model.
    if (instance())
        return Log::error("Model [%s]>[%s] already exist", name.c_str(), modelName.c_str());
    if (modelName.empty())
        return true;
    Scene* scene = currentScene();
    GameObject* model = scene ? scene->createModel(modelName.c_str(), name.c_str(), placement(), nullptr, 0) : nullptr;
    if (!model)
        return Log::error("Can't create model [%s] instance [%s]", modelName.c_str(), name.c_str());
    // The handle must be set before applyToInstance(), which reaches the model through it.
    handle = makeObjectHandle(model);
    applyToInstance(true);
    return true;
}

bool KzPose_Model::releaseInstance()
{
    if (GameObject* model = instance())
        if (Scene* scene = sceneOf(*model))
            scene->deleteModel(model);
    handle = 0;
    return true;
}

bool KzPose_Model::applyToInstance(bool withAnimations)
{
    auto* model = dynamic_cast<Model*>(instance());
    if (!model)
        return false;
    // Copied before the rename so that the error can still show the old name.
    const std::string current = model->displayName();
    if (!model->rename(name.c_str()))
        Log::error("Can't rename model [%s] to [%s]", current.c_str(), name.c_str());
    model->setScale(size);
    model->setWorldPose(model->pose());
    // The plain pose is passed, not placement(), because the size was already given to the model
    // by setScale().
    model->moveToPose(pose);
    model->set_texture(textureSet);
    // Animations start only on request, so that moving, resizing or refreshing a model does not
    // restart them.
    if (withAnimations && !animation.empty())
        model->sequence(bracketed(animation), ModelAnimation::BODY, false);
    if (withAnimations && !faceAnimation.empty())
        model->sequence(bracketed(faceAnimation), ModelAnimation::FACE, false);
    // The physics body keeps a scale of its own and has to follow the model's.
    if (PhysicsModel* physics = model->physicsModel())
        physics->setScale(size);
    return true;
}

bool KzPose_Model::refresh()
{
    GameObject* model = instance();
    // Releasing zeroes the handle, which makes the next test create the new model. With the name
    // changed from "crate" to "barrel", the crate is deleted and a barrel is made in its place. If
    // the new name is empty, createInstance() succeeds without making anything.
    if (model && host && host->modelResourceName(*model) != modelName)
        releaseInstance();
    if (handle == 0 && !createInstance())
        return false;
    applyToInstance(false);
    return true;
}

bool KzPose_Model::clearInstanceFlag()
{
    auto* model = dynamic_cast<Model*>(instance());
    if (!model)
        return false;
    // Clears this one bit and keeps the others: 0x80000005 becomes 0x00000005.
    model->setFlags(model->flags() & ~kModelWaypointFlag);
    return true;
}

// Particle

std::string KzPose_Particle::instanceName() const
{
    // Only the first 126 characters are searched, so a "--" beyond them does not count as a link.
    // "spark--crate.lid" gives "spark"; a name without "--" is returned whole.
    const size_t link = name.substr(0, 126).find("--");
    return link == std::string::npos ? name : name.substr(0, link);
}

bool KzPose_Particle::push()
{
    if (handle != 0)
        return true;
    // The object carries the instance name once the waypoint was applied to it.
    Scene* scene = currentScene();
    if (GameObject* particle = scene ? scene->findParticle(instanceName().c_str()) : nullptr)
        handle = makeObjectHandle(particle);
    else
        Log::warning("Can't push WP particle [%s]: Particle NOT created", name.c_str());
    return true;
}

bool KzPose_Particle::createInstance()
{
    if (instance())
        return Log::error("Particle [%s]>[%s] already exist", name.c_str(), resourceName.c_str());
    if (resourceName.empty())
        return true;
    // A leading "-" in the resource name means the particle starts hidden and is not part of the
    // effect's name: "-smoke" creates "smoke" and makes it invisible.
    const bool hidden = resourceName.front() == '-';
    const std::string effect = hidden ? resourceName.substr(1) : resourceName;
    Scene* scene = currentScene();
    GameObject* made = scene ? scene->createParticle(name.c_str(), effect.c_str(), size, pose) : nullptr;
    auto* particle = dynamic_cast<Particle*>(made);
    if (!particle)
        return true; // the scene reported it; the waypoint stays without an instance
    handle = makeObjectHandle(particle);
    // The particle was created under the full waypoint name; this call renames it to the part
    // before "--" and sets up its link.
    applyToInstance(true);
    particle->setVisible(!hidden, false);
    return true;
}

bool KzPose_Particle::releaseInstance()
{
    if (auto* particle = dynamic_cast<Particle*>(instance())) {
        if (Scene* scene = particle->scene()) {
            scene->deleteParticle(particle);
        } else {
            // A particle without a scene has nobody to delete it, so it is released directly and
            // then handed to the script release queue.
            particle->release();
            ScriptReleaseQueue::releaseObject(particle);
        }
    }
    handle = 0;
    return true;
}

bool KzPose_Particle::applyToInstance(bool)
{
    auto* particle = dynamic_cast<Particle*>(instance());
    if (!particle)
        return false;
    const Pose placed = pose;
    const std::string instanceText = instanceName();
    std::string object, bone;
    // A shorter instance name means a link follows, and the + 2 skips the "--". For
    // "spark--crate.lid" the instance name has 5 characters, the target from index 7 is
    // "crate.lid", and the dot splits it into object "crate" and bone "lid". Without a dot the
    // bone stays empty and is passed as null.
    if (instanceText.size() < name.size()) {
        const std::string target = name.substr(instanceText.size() + 2);
        const size_t dot = target.find('.');
        object = target.substr(0, dot);
        bone = dot == std::string::npos ? std::string() : target.substr(dot + 1);
    }
    GameObject* model = nullptr;
    if (!object.empty()) {
        Scene* scene = particle->scene();
        model = scene ? scene->findModel(object.c_str()) : nullptr;
        if (!model)
            Log::error("Can't find game object with name [%s]", object.c_str());
    }
    if (model) {
        if (!particle->link().set(bone.empty() ? nullptr : bone.c_str(), model, Pose{}))
            Log::error("Fail load particle [%s] (%s)", instanceText.c_str(), name.c_str());
    } else {
        // Also reached when the named model was not found or the link was taken out of the name,
        // so an earlier link does not linger.
        clearParticleLink(*particle);
    }
    const std::string current = particle->instanceName();
    if (!particle->rename(instanceText.c_str()))
        Log::error("Can't rename particle [%s] to [%s]", current.c_str(), instanceText.c_str());
    particle->setSize(size);
    particle->setWorldPose(placed);
    return true;
}

bool KzPose_Particle::refresh()
{
    auto* particle = dynamic_cast<Particle*>(instance());
    const std::string effect = !resourceName.empty() && resourceName.front() == '-' ? resourceName.substr(1)
                                                                                     : resourceName;
    // The "-" is stripped before comparing because the particle was created under the bare effect
    // name. A particle that is no longer live is replaced even if its effect is unchanged.
    if (particle && (effect != particle->name() || !particle->live()))
        releaseInstance();
    if (handle == 0 && !createInstance())
        return false;
    applyToInstance(false);
    return true;
}

bool KzPose_Particle::clearInstanceFlag()
{
    auto* particle = dynamic_cast<Particle*>(instance());
    if (!particle)
        return false;
    particle->setFlags(particle->flags() & ~Particle::kWaypoint);
    return true;
}

// Light

bool KzPose_Light::push()
{
    if (handle != 0)
        return true;
    Scene* scene = currentScene();
    if (GameObject* light = scene ? scene->findLight(name.c_str()) : nullptr) {
        handle = makeObjectHandle(light);
        return true;
    }
    // Unlike the other kinds, a light that is not found makes push() return the result of
    // Log::error() instead of true.
    Log::error("Can't find game light with name [%s]", name.c_str());
    return Log::error("Can't push WP light [%s]: Light NOT created", name.c_str());
}

bool KzPose_Light::createInstance()
{
    if (instance())
        return Log::error("Light [%s]>[%s] already exist", name.c_str(), resourceName.c_str());
    Scene* scene = currentScene();
    // A light the scene already has under this name is adopted, and its resource name replaces the
    // waypoint's. This comes before the empty-name test, so a waypoint without a resource name can
    // still adopt one.
    if (GameObject* existing = scene ? scene->findLight(name.c_str()) : nullptr) {
        Log::systemInfo("Import scene light [%s] to waypoint light", name.c_str());
        handle = makeObjectHandle(existing);
        resourceName = existing->name();
        applyToInstance(true);
        return true;
    }
    if (resourceName.empty())
        return true;
    GameObject* light = scene ? scene->addLight(name.c_str(), resourceName.c_str(), false) : nullptr;
    if (!light)
        return Log::error("Can't create light [%s] instance [%s]", resourceName.c_str(), name.c_str());
    handle = makeObjectHandle(light);
    applyToInstance(true);
    return true;
}

bool KzPose_Light::releaseInstance()
{
    if (GameObject* light = instance())
        if (Scene* scene = sceneOf(*light))
            scene->deleteLight(light);
    handle = 0;
    return true;
}

bool KzPose_Light::applyToInstance(bool)
{
    auto* light = dynamic_cast<Light*>(instance());
    if (!light)
        return false;
    const std::string current = light->lightName();
    if (!light->rename(name.c_str()))
        Log::error("Can't rename light [%s] to [%s]", current.c_str(), name.c_str());
    // The size reaches the light only through the lengths of the transform's axes; there is no
    // separate scale call as for models.
    light->setTransform(scaledPose(pose, size));
    return true;
}

bool KzPose_Light::refresh()
{
    GameObject* light = instance();
    // After an adoption the two names are equal, so a refresh keeps the scene's light until the
    // resource name is changed.
    if (light && resourceName != light->name())
        releaseInstance();
    if (handle == 0 && !createInstance())
        return false;
    applyToInstance(false);
    return true;
}

} // namespace qm
