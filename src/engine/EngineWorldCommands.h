#pragma once

#include "core/session/EngineCommands.h"

namespace qm {

class EngineCore;

// The engine commands the world script object reaches, over the engine's facade.
class EngineWorldCommands final : public EngineCommands {
public:
    explicit EngineWorldCommands(EngineCore& engine) : engine_(engine) {}

    bool paused() const override;
    void setPaused(bool on) override;
    void quitGame() override;
    bool setMainCharacter(const char* name) override;
    int32_t objectCount(int32_t kind) const override;
    int32_t enumObjectFind(const char* name, int32_t kind) const override;
    std::string enumObjectName(int32_t index, int32_t kind) const override;
    bool customizeByName(int32_t kind, const char* part, bool visible) override;
    bool openWeb(const char* address) override;
    std::string locale() const override;

private:
    EngineCore& engine_;
};

} // namespace qm
