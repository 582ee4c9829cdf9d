#pragma once

#include "core/math/Pose.h"

#include <cstdint>

namespace qm {

class AnimCtrlRulesManager;
class Model;

// What characters and boats ask of the engine around them: settings, the animation rules,
// their grid objects, the trail, and the first-person eye. The engine implements it and
// registers it at start-up; without one the answers are neutral. Game-loop thread only.
class CharacterWorld {
public:
    virtual ~CharacterWorld() = default;

    // A number from the configuration; the fallback when the key has no value.
    virtual float setting(const char* /*section*/, const char* /*key*/, float fallback) { return fallback; }
    // The debug switch character_animator_log.
    virtual bool animatorLog() const { return false; }
    // Where the animation control states find their rules maps; none: no state is made.
    virtual AnimCtrlRulesManager* animationRules() { return nullptr; }
    // A grid object named after the model in its scene (the scene logs a failure); 0 none.
    virtual uint32_t createGrid(Model& /*model*/) { return 0; }
    virtual void deleteGrid(uint32_t /*id*/) {}
    // A follower's new goal cell joins the scene's trail.
    virtual void addTrailPoint(const Model& /*model*/, const Vector3& /*position*/, double /*time*/) {}
    // The main character steps in first person: its scene has a camera and the effective
    // camera mode takes the eye pose with character input.
    virtual bool firstPerson(const Model& /*model*/) { return false; }
    // The first-person eye's pose, and its reset to a heading pose.
    virtual bool eyePose(double /*time*/, Pose& /*out*/) { return false; }
    virtual void resetEye(const Pose& /*heading*/, double /*time*/, float /*eyeHeight*/) {}
};

void setCharacterWorld(CharacterWorld* world);
// Never null: the neutral world when none is registered.
CharacterWorld& characterWorld();

} // namespace qm
