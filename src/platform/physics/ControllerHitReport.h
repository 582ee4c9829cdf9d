#pragma once

#include <cstdint>

#include "platform/physics/Math.h"

namespace qm::phys {

class Controller;
class Shape;

struct ControllerShapeHit {
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    Vec3 worldPos;
    Vec3 worldNormal;
    Vec3 dir; // unit direction of the move
    float length = 0.0f; // length of the move
};

struct ControllersHit {
    Controller* controller = nullptr;
    Controller* other = nullptr;
};

// Hits of a moving controller; called inside Controller::move. The result is an action
// code the controllers ignore (0 = none).
class ControllerHitReport {
public:
    virtual ~ControllerHitReport() = default;
    virtual std::int32_t onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual std::int32_t onControllerHit(const ControllersHit& hit) = 0;
};

} // namespace qm::phys
