/*
 * Declares the adapter between the engine command interface and the engine. The reference to the
 * engine is its only state, so pause, scene and object changes made elsewhere show up in the next
 * call.
 */
#pragma once

#include "core/session/EngineCommands.h"

namespace qm {

class EngineCore;

// The engine commands the world script object reaches, over the engine's facade.
class EngineWorldCommands final : public EngineCommands {
public:
    // The engine is borrowed and must outlive this object.
    explicit EngineWorldCommands(EngineCore& engine) : engine_(engine) {}

    bool paused() const override;
    void setPaused(bool on) override;
    void quitGame() override;
    bool setMainCharacter(const char* name) override;
    // Gives 0 both for an empty list and for a kind that has none.
    int32_t objectCount(int32_t kind) const override;
    int32_t enumObjectFind(const char* name, int32_t kind) const override;
    std::string enumObjectName(int32_t index, int32_t kind) const override;
    bool customizeByName(int32_t kind, const char* part, bool visible) override;
    bool openWeb(const char* address) override;
    std::string locale() const override;
    bool setSceneLightSet(const char* trigger, const char* lightSet, int32_t mode) override;
    bool setScenePhysicsVisible(const char* element, bool visible) override;
    bool catchAim() override;
    bool generateRainMap() override;
    bool alignAim(const char* target) override;
    bool playAnimationSequence(uint32_t object, int32_t channel, const char* sequence) override;
    // These three take a model's object id; an id that doesn't resolve to a model is logged as an
    // error.
    bool objectVoice(uint32_t model, const char* voice) override;
    bool testVoice(uint32_t model) override;
    bool stopVoice(uint32_t model) override;
    uint32_t resolveDialogAlias(const char* alias) const override;

private:
    EngineCore& engine_;
};

} // namespace qm
