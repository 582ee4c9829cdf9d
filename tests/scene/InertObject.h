#pragma once

#include "objects/GameObject.h"

namespace qm::test {

// A scene object of kind K that takes part in nothing: every update, push and state call
// succeeds and does nothing. Tests derive from it and override what they watch.
template <class Base, GameObjectKind K>
class InertObject : public Base {
public:
    using Base::Base;

    GameObjectKind kind() const override { return K; }
    const char* displayName() const override { return this->name(); }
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
};

} // namespace qm::test
