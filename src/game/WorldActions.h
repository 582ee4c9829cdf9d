#pragma once

#include <string>

namespace qm {

// What lies under the cursor in the current screen camera, for the script global "world";
// the engine implements it.
class WorldActions {
public:
    virtual ~WorldActions() = default;

    // The screen hotspot's name, "none" when there is none.
    virtual std::string actionLayer() const = 0;
    // The name of the model whose action point is under the cursor, "none" when none.
    virtual std::string actionModel() const = 0;
    // That model's action zone name, "" when none.
    virtual std::string actionName() const = 0;
};

} // namespace qm
