#pragma once

namespace qm::phys {

class Actor;
class Joint;
class Scene;

// Told of every object instantiateSnapshot makes, with its user data already set, and of
// every actor it leaves out.
class SnapshotNotify {
public:
    virtual ~SnapshotNotify() = default;
    virtual void sceneCreated(Scene&) {}
    virtual void actorCreated(Actor&) {}
    virtual void jointCreated(Joint&) {}
    // An actor the SDK would not make, by its name.
    virtual void actorRefused(const char*) {}
};

} // namespace qm::phys
