#pragma once

#include "platform/physics/SnapshotNotify.h"

namespace qm {

class TimeManager;

// Hands every scene, actor and joint the snapshot restore makes back to its game object,
// found by the object's user data.
class MyUserNotify : public phys::SnapshotNotify {
public:
    explicit MyUserNotify(const TimeManager& clocks) : clocks_(clocks) {}

    void sceneCreated(phys::Scene& scene) override;
    void actorCreated(phys::Actor& actor) override;
    void jointCreated(phys::Joint& joint) override;
    void actorRefused(const char* name) override;

private:
    const TimeManager& clocks_;
};

} // namespace qm
