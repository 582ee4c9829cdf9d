#pragma once

#include <cstdint>

namespace qm::phys {

class Shape;

// Shapes entering, staying in and leaving trigger shapes; called inside Scene::fetchResults.
class TriggerReport {
public:
    virtual ~TriggerReport() = default;
    virtual void onTrigger(Shape& triggerShape, Shape& otherShape, std::uint32_t status) = 0;
};

} // namespace qm::phys
