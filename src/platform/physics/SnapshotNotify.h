#pragma once

namespace qm::phys {

class Actor;
class Joint;
class Scene;

// Told of every object instantiateSnapshot makes, with its user data already set.
class SnapshotNotify {
public:
    virtual ~SnapshotNotify() = default;
    virtual void sceneCreated(Scene&) {}
    virtual void actorCreated(Actor&) {}
    virtual void jointCreated(Joint&) {}
};

} // namespace qm::phys
