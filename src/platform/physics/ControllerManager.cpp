/*
 * Tracks which scene each controller was made in, while the scene does the actual creating and
 * releasing. The list holds plain pointers, so a scene that goes away must be followed by
 * purgeScene() before the entries are used again.
 */
#include "platform/physics/ControllerManager.h"

#include <algorithm>

#include "platform/physics/Controller.h"
#include "platform/physics/Scene.h"

namespace qm::phys {

Controller* ControllerManager::createController(Scene& scene, const ControllerDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    Controller* controller = scene.createController(desc);
    if (controller)
        controllers_.push_back({&scene, controller});
    return controller;
}

bool ControllerManager::releaseController(Controller& controller)
{
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [&](const Entry& e) { return e.controller == &controller; });
    // Refuses while the scene is simulating; the entry stays, so the caller can retry later.
    if (it == controllers_.end() || it->scene->isSimulating())
        return false;
    it->scene->releaseController(controller);
    // Later entries move down one index, so a loop releasing by index should run backwards.
    controllers_.erase(it);
    return true;
}

Controller* ControllerManager::controller(std::uint32_t index) const
{
    return index < controllers_.size() ? controllers_[index].controller : nullptr;
}

void ControllerManager::updateControllers()
{
    // Moves take effect at once here; the update only keeps the kinematic actors in place.
    for (const Entry& e : controllers_)
        e.controller->reportSceneChanged();
}

void ControllerManager::purgeScene(const Scene& scene)
{
    // Compares addresses only and never follows the controller pointers, which may already dangle.
    std::erase_if(controllers_, [&](const Entry& e) { return e.scene == &scene; });
}

} // namespace qm::phys
