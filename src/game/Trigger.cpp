/*
 * Counts the objects inside a box from physics reports and queues the script handlers for them.
 * While holding_ is set, reports go to held_ and heldEnters_ instead, and enterHeld later turns
 * that record into the enter calls that were held back.
 */
#include "game/Trigger.h"

#include "game/SceneTriggers.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"

namespace qm {

Trigger::Trigger(Scene& scene, std::string_view ownName, std::string_view objectName, const Pose& pose,
                 const Vector3& size)
    : GameObject(objectName.substr(0, kObjectNameLimit)), scene_(&scene), pose_(pose), size_(size),
      triggerName_(ownName.substr(0, kNameLimit))
{
}

std::string Trigger::objectName(const Scene& scene, std::string_view ownName)
{
    // Scene "yard" and own name "gate" give "yard.gate"; the own name is cut before joining, the
    // whole name after.
    std::string name = scene.name();
    name.append(".").append(ownName.substr(0, kNameLimit));
    return name.substr(0, kObjectNameLimit);
}

int32_t Trigger::parentSceneId() const
{
    if (!scene_) {
        GameObject::error(this, "Memory broken in GameObject index access");
        return 0;
    }
    return scene_->id();
}

void Trigger::onObjectEnter(GameObject& object, GameObject&)
{
    if (holding_) {
        ++held_;
        noteHeld(object, 1);
        return;
    }
    if (SceneTriggers* handlers = SceneTriggers::instance())
        handlers->queue(handlers->onEnter, object.displayName(), triggerName_);
    ++inside_;
}

void Trigger::onObjectLeave(GameObject& object, GameObject&)
{
    if (holding_) {
        --held_;
        noteHeld(object, -1);
        return;
    }
    if (SceneTriggers* handlers = SceneTriggers::instance())
        handlers->queue(handlers->onLeave, object.displayName(), triggerName_);
    --inside_;
}

void Trigger::noteHeld(GameObject& object, int32_t change)
{
    const uint32_t handle = makeObjectHandle(&object);
    // Counts are net and may be negative: an object that was inside before the hold, leaves and
    // returns goes -1, then 0, and gets no second enter.
    for (auto& [held, count] : heldEnters_)
        if (held == handle) {
            count += change;
            return;
        }
    heldEnters_.emplace_back(handle, change);
}

void Trigger::enterHeld()
{
    SceneTriggers* handlers = SceneTriggers::instance();
    for (const auto& [handle, count] : heldEnters_) {
        // Handles are kept instead of pointers because an object may be gone by now; it then
        // resolves to null and is skipped.
        GameObject* object = handlers && count > 0 ? resolveObjectHandle(handle) : nullptr;
        for (int32_t i = 0; object && i < count; ++i)
            handlers->queue(handlers->onEnter, object->displayName(), triggerName_);
    }
    heldEnters_.clear();
}

} // namespace qm
