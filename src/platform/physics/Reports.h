#pragma once

#include <cstdint>

#include "platform/physics/Math.h"

namespace qm::phys {

class Actor;
class Controller;
class Shape;

// Where the SDK sends its errors and asserts.
class OutputStream {
public:
    enum class AssertResponse : std::int32_t { Continue = 0, Ignore = 1, Breakpoint = 2 };

    virtual ~OutputStream() = default;
    virtual void reportError(std::int32_t code, const char* message, const char* file, int line) = 0;
    virtual AssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// Shapes entering, staying in and leaving trigger shapes; called inside Scene::fetchResults.
class TriggerReport {
public:
    virtual ~TriggerReport() = default;
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, std::uint32_t status) = 0;
};

// Touch start and end of actor pairs whose groups ask for it; called inside Scene::fetchResults.
class ContactReport {
public:
    virtual ~ContactReport() = default;
    virtual void onContactNotify(Actor& first, Actor& second, std::uint32_t events) = 0;
};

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
