#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Descs.h"

namespace qm::phys {

class Controller;
class Scene;

// Keeps the character controllers of one game scene: creates them in a scene, counts them
// and releases them. It exists before any scene or SDK does. Main thread only.
class ControllerManager {
public:
    ControllerManager() = default;
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;
    // Controllers still held are released with their scenes, not here: the SDK may be gone.
    ~ControllerManager() = default;

    // Null for an invalid descriptor or a scene that refuses.
    Controller* createController(Scene& scene, const ControllerDesc& desc);
    // False when the controller is not one of this manager's.
    bool releaseController(Controller& controller);
    std::uint32_t controllerCount() const { return std::uint32_t(controllers_.size()); }
    Controller* controller(std::uint32_t index) const;
    // The per-step update: applies the filtered positions of the last moves.
    void updateControllers();
    // Forgets controllers whose scene was released.
    void purgeScene(const Scene& scene);

private:
    struct Entry {
        Scene* scene;
        Controller* controller;
    };
    std::vector<Entry> controllers_;
};

} // namespace qm::phys
