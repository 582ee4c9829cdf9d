// The engine's object commands on the current scene: enumeration, show and hide,
// teleport, reset, play, links and the main character by name.
#include "engine/EngineCore.h"

#include "audio/Sound.h"
#include "core/log/Log.h"
#include "core/math/Pose.h"
#include "core/time/FrameTimeStep.h"
#include "core/time/TimeManager.h"
#include "model/Model.h"
#include "model/ModelElement.h"
#include "model/ObjectScript.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"
#include "scene/parts/SceneWaypointsPart.h"
#include "scene/particle/Particle.h"
#include "scene/sprite/Sprite.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qm {

namespace {

// Tested by enumObjectFind before it asks for a member list: waypoints are looked up by name in
// their own scene part.
constexpr int32_t kWaypointKind = 14;
// In bytes. Longer names are cut without a message, so two names that differ only beyond this
// length count as the same.
constexpr size_t kNameLimit = 127;

// Null becomes an empty string, and the name is cut before it is lowered: "Door_A" gives "door_a".
// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string lowerCopy(const char* name)
{
    std::string copy(name ? name : "");
    copy.resize(std::min(copy.size(), kNameLimit));
    std::transform(copy.begin(), copy.end(), copy.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return copy;
}

// Handle zero means no object and is not looked up. Callers see null both for it and for a handle
// that fails to resolve.
GameObject* resolved(uint32_t object)
{
    return object ? resolveObjectHandle(object) : nullptr;
}

// Returns what Log::error returns, so that a command can report and give its result in one
// statement.
bool refuse(const char* command, const GameObject& object)
{
    return Log::error("Object type [%s] (%s) not support %s command", gameObjectKindName(object.kind()),
                      object.displayName(), command);
}

} // namespace

// The list belongs to the current scene. Null stands both for no scene and for a kind without a
// list, and callers do not tell the two apart.
SceneMemberList* EngineCore::objectListOfKind(int32_t kind) const
{
    Scene* scene = currentScene();
    if (!scene)
        return nullptr;
    switch (kind) {
    case GO_PARTICLE: return &scene->particles();
    case GO_MODEL: return &scene->models();
    case GO_SPRITE: return &scene->sprites();
    default: return nullptr;
    }
}

// Gives the position in the kind's list, or -1 when nothing matches. That position holds only
// while the list is unchanged, and enumObjectName takes the same numbering.
int32_t EngineCore::enumObjectFind(const char* name, int32_t kind) const
{
    const std::string wanted = lowerCopy(name);
    if (kind == kWaypointKind) {
        const Scene* scene = currentScene();
        if (!scene) {
            Log::error("Can't search waypoints: Create scene first");
            return -1;
        }
        const SceneWaypointsPart* waypoints = scene->waypoints();
        // For waypoints the answer is only yes or no: 0 means found and is not an index.
        return waypoints && waypoints->findPose(SceneWaypointsPart::kAnyKind, wanted.c_str(), false) ? 0 : -1;
    }
    const SceneMemberList* list = objectListOfKind(kind);
    if (!list) {
        Log::error("Can't enum  obj find [%s]: requested type is empty", name ? name : "");
        return -1;
    }
    // Empty entries are skipped but still counted in the index. Where names repeat, the first one
    // wins.
    for (size_t i = 0; i < list->size(); ++i)
        if (const GameObject* object = list->at(i); object && wanted == object->displayName())
            return int32_t(i);
    return -1;
}

// Failures come back as text: "INVALID" for a missing list or a bad index, "NULL" for an empty
// entry. Callers must compare against these words, as there is no other sign of failure.
std::string EngineCore::enumObjectName(int32_t index, int32_t kind) const
{
    const SceneMemberList* list = objectListOfKind(kind);
    if (!list) {
        Log::error("Can't enum  obj name for index [%i]", index);
        return "INVALID";
    }
    // With three members, 0 to 2 pass and both -1 and 3 are refused.
    if (index < 0 || size_t(index) >= list->size()) {
        Log::error("Can't enum  obj name for index [%i]: INDEX IS INVALID", index);
        return "INVALID";
    }
    const GameObject* object = list->at(size_t(index));
    return object ? object->displayName() : "NULL";
}

// The element name counts for models only, where null means the whole model. Particles and sprites
// ignore it and change as a whole.
bool EngineCore::customizeElement(uint32_t object, const char* element, bool visible)
{
    GameObject* target = resolved(object);
    if (!target)
        return Log::error("Can't customize zero object");
    switch (target->kind()) {
    case GO_PARTICLE:
        static_cast<Particle*>(target)->setVisible(visible, false);
        return true;
    case GO_MODEL: {
        auto* model = static_cast<Model*>(target);
        if (!element)
            return model->setVisible(visible);
        const int32_t index = model->findElement(element);
        // The index is checked at both ends, since it goes straight into the element array below.
        if (index < 0 || size_t(index) >= model->elements().size())
            return Log::error("Can't find element with name [%s] in model [%s] object [%s]", element,
                              model->resource().name(), model->displayName());
        model->elements()[size_t(index)]->setVisible(visible);
        return true;
    }
    case GO_SPRITE:
        static_cast<Sprite*>(target)->setVisible(visible);
        return true;
    default:
        return refuse("customize", *target);
    }
}

// Matches any display name that contains the given part, with case respected: "door" finds
// "trapdoor" but not "Door_1". A null or empty part matches each object of the kind. The result is
// true once the kind has a list, even if nothing matched.
bool EngineCore::customizeByName(int32_t kind, const char* part, bool visible)
{
    const SceneMemberList* list = objectListOfKind(kind);
    if (!list)
        return false;
    const char* wanted = part ? part : "";
    // Handles, looked up one by one: showing or hiding may run handlers.
    std::vector<uint32_t> handles;
    for (size_t i = 0; i < list->size(); ++i)
        handles.push_back(list->handle(i));
    // Each handle is resolved again just before use, so an object that an earlier handler removed
    // is passed over. The null element makes customizeElement act on whole models.
    for (uint32_t handle : handles)
        if (GameObject* object = resolved(handle); object && std::strstr(object->displayName(), wanted))
            customizeElement(handle, nullptr, visible);
    return true;
}

// Passes the move to the object's own kind. The distance reaches particles and models, while
// sounds take only the waypoint.
bool EngineCore::teleport(uint32_t object, const char* waypoint, float distance)
{
    GameObject* target = resolved(object);
    if (!target)
        return Log::error("Can't teleport zero object");
    switch (target->kind()) {
    case GO_PARTICLE: return static_cast<Particle*>(target)->teleport(waypoint, distance);
    case GO_MODEL:
        // Checked at run time, unlike the casts beside it: an object of model kind that is not a
        // Model falls through to the refusal.
        if (auto* model = dynamic_cast<Model*>(target))
            return ObjectScript::teleport(*model, waypoint ? waypoint : "", distance);
        return refuse("teleport", *target);
    case GO_SOUND: return static_cast<Sound*>(target)->teleportToWaypoint(waypoint);
    default: return refuse("teleport", *target);
    }
}

bool EngineCore::resetObject(uint32_t object)
{
    GameObject* target = resolved(object);
    if (!target)
        return Log::error("Can't reset zero object");
    if (target->kind() != GO_PARTICLE)
        return refuse("reset", *target);
    // Without a time manager the step keeps its default values, and the reset still goes ahead.
    FrameTimeStep step;
    if (time)
        step.capture(*time);
    static_cast<Particle*>(target)->resetLayers(step);
    return true;
}

bool EngineCore::setObjectPlay(uint32_t object, bool play)
{
    GameObject* target = resolved(object);
    if (!target)
        return Log::error("Can't change play for zero object");
    if (target->kind() != GO_PARTICLE)
        return refuse("customize", *target);
    // Play is the opposite of paused, so the flag is inverted: play true clears the pause.
    static_cast<Particle*>(target)->setPaused(!play, false);
    return true;
}

// Attaches the slave to the master, or to one of its bones, at the given offset. A zero master
// detaches it instead and counts as success.
bool EngineCore::linkObjects(const Pose* offset, uint32_t slave, uint32_t master, const char* bone)
{
    GameObject* linked = resolved(slave);
    if (!linked)
        return Log::error("Can't link game objects: set slave model first");
    // Only the handle zero unlinks. A non-zero master that no longer resolves goes on to
    // link().set as null, and the result is whatever that returns.
    if (!master) {
        linked->link().clear();
        return true;
    }
    // No offset: a matrix of twelve zeros.
    Pose pose = offset ? *offset : Pose{};
    if (!offset)
        pose.rotation = Matrix3{{Vector3{}, Vector3{}, Vector3{}}};
    // Cut to the name limit but not lowered. An empty name is passed on as null, so "" and null
    // mean the same.
    std::string boneName(bone ? bone : "");
    boneName.resize(std::min(boneName.size(), kNameLimit));
    return linked->link().set(boneName.empty() ? nullptr : boneName.c_str(), resolved(master), pose);
}

// Looks among the scene's models only. Gives a handle, or 0 when there is no scene, no name or no
// match; report decides whether that is logged.
uint32_t EngineCore::findObject(const char* name, bool report) const
{
    const Scene* scene = currentScene();
    GameObject* found = scene && name ? scene->findModel(name) : nullptr;
    if (!found && report)
        Log::error("Can't find game object with name [%s]", name ? name : "");
    return found ? makeObjectHandle(found) : 0;
}

// A null name stands for the current screen's sprite. If that name is empty too, the result is 0
// without a message, even when report is set.
uint32_t EngineCore::findSprite(const char* name, bool report) const
{
    const std::string wanted = name ? std::string(name) : currentScreenName();
    if (wanted.empty())
        return 0;
    const Scene* scene = currentScene();
    GameObject* found = scene ? scene->findSprite(wanted.c_str()) : nullptr;
    if (!found && report)
        Log::error("Can't find game sprite with name [%s]", wanted.c_str());
    return found ? makeObjectHandle(found) : 0;
}

uint32_t EngineCore::resolveDialogAlias(const char* alias) const
{
    const Scene* scene = currentScene();
    return scene ? uint32_t(scene->resolveMainDialogAlias(alias ? alias : "")) : 0;
}

// Accepts only an object of model kind. For an unknown name findObject logs first and this
// function logs again.
bool EngineCore::setMainCharacter(const char* name)
{
    const uint32_t id = findObject(name, true);
    const GameObject* object = resolved(id);
    if (!object || object->kind() != GO_MODEL)
        return Log::error("Can't set main character to object [%s]: Object NOT found", name ? name : "");
    return setMainCharacterId(id);
}

// The scene takes the id before onMainCharacterSet runs, so that call already finds the new
// character in place, and its result is returned. The id is not checked here; setMainCharacter
// does that for names.
bool EngineCore::setMainCharacterId(uint32_t id)
{
    Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't set main character: load scene first");
    scene->setMainCharacter(id);
    FrameTimeStep step;
    if (time)
        step.capture(*time);
    return onMainCharacterSet(step);
}

// Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, each scaled to 0 to 1; the top
// byte is ignored. For example, 0xFF8000 gives 1.0, about 0.502 and 0.0.
bool unpackColorRgb(uint32_t rgb, float& red, float& green, float& blue)
{
    red = float((rgb >> 16) & 0xff) / 255.0f;
    green = float((rgb >> 8) & 0xff) / 255.0f;
    blue = float(rgb & 0xff) / 255.0f;
    return true;
}

} // namespace qm
