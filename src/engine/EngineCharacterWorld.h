/*
 * Puts the CharacterWorld interface in front of the engine, so that character code need not
 * include EngineCore. It keeps no state besides the engine reference; grids are passed as ids,
 * with 0 for none.
 */
#pragma once

#include "control/CharacterWorld.h"

namespace qm {

class EngineCore;

// Characters' and boats' view of the engine: its configuration, rules maps, scenes and eye.
class EngineCharacterWorld final : public CharacterWorld {
public:
    explicit EngineCharacterWorld(EngineCore& engine) : engine_(engine) {}

    float setting(const char* section, const char* key, float fallback) override;
    bool animatorLog() const override;
    AnimCtrlRulesManager* animationRules() override;
    uint32_t createGrid(Model& model) override;
    void deleteGrid(uint32_t id) override;
    void addTrailPoint(const Model& model, const Vector3& position, double time) override;
    bool firstPerson(const Model& model) override;
    bool eyePose(double time, Pose& out) override;
    void resetEye(const Pose& heading, double time, float eyeHeight) override;

private:
    // Not owned, so the engine must live longer than this object.
    EngineCore& engine_;
};

} // namespace qm
