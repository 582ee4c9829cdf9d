#include "game/Trigger.h"

#include "game/SceneTriggers.h"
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
        return;
    }
    if (SceneTriggers* handlers = SceneTriggers::instance())
        handlers->queue(handlers->onLeave, object.displayName(), triggerName_);
    --inside_;
}

} // namespace qm
