#pragma once

#include "objects/GameObject.h"
#include "objects/PvsMember.h"

#include <string>

namespace qm::test {

// A door model of the portal scenes: no elements, open while `open` (its animation runs).
class PortalDoor : public GameObject, public PvsMember {
public:
    explicit PortalDoor(const std::string& name) : GameObject(name) {}

    GameObjectKind kind() const override { return GO_MODEL; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}
    PvsMember* pvsMember() override { return this; }

    int32_t pvsElementCount() const override { return 0; }
    const Intersection* pvsElementBounds(int32_t) const override { return nullptr; }
    bool pvsAnimating() const override { return open; }

    bool open = true;
};

} // namespace qm::test
