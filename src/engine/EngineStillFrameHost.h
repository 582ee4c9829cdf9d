#pragma once

#include "ui/StillFrameHost.h"

namespace qm {

class EngineCore;

// The engine's side of the overlay: the camera mode's input kind and scene switch, the
// virtual cursor, the world clock and the data packages.
class EngineStillFrameHost final : public StillFrameHost {
public:
    explicit EngineStillFrameHost(EngineCore& engine) : engine_(engine) {}

    int32_t inputKind() const override;
    bool showsScene() const override;
    float cursorX() const override;
    float cursorY() const override;
    double worldTime() const override;
    bool blurHalos() const override;
    uint32_t findObject(const std::string& name) override;
    int32_t actionZone(uint32_t object, const std::string& name) override;
    LinkState linkPosition(uint32_t object, int32_t zone, float& x, float& y) override;
    std::unique_ptr<OverlayParticle> createParticle(const std::string& effect, const std::string& label) override;
    bool readDataFile(const std::string& name, std::vector<uint8_t>& out) override;

private:
    EngineCore& engine_;
};

} // namespace qm
