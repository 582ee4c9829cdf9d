#pragma once

#include "InertObject.h"
#include "objects/PvsMember.h"

#include <string>

namespace qm::test {

// A door model of the portal scenes: no elements, open while `open` (its animation runs).
class PortalDoor : public InertObject<GameObject, GO_MODEL>, public PvsMember {
public:
    explicit PortalDoor(const std::string& name) : InertObject(name) {}

    PvsMember* pvsMember() override { return this; }

    int32_t pvsElementCount() const override { return 0; }
    const Intersection* pvsElementBounds(int32_t) const override { return nullptr; }
    bool pvsAnimating() const override { return open; }

    bool open = true;
};

} // namespace qm::test
