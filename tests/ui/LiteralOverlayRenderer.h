#pragma once

#include "ui/StillFrameRenderer.h"

namespace qm::test {

// The overlay's drawing as each item asks for it: every item sends all its states, each one
// straight to the device with the state cache made to forget it. The renderer's own form
// sends only what the device does not hold; at every draw the device must hold the same.
class LiteralOverlayRenderer final : public StillFrameRenderer {
public:
    using StillFrameRenderer::StillFrameRenderer;

    bool begin() override;
    void setFixedStates() override;
    void end() override;
    void setItemStates(const ItemDrawState& state) override;
    void resetItemStates(const ItemDrawState& state) override;
    bool drawQuad(const ItemMatrix& world, uint32_t textureFactor, KzMeshStream* glyphs) override;

private:
    void setSamplerPreset(uint32_t stage, uint32_t preset, bool wrap);
};

} // namespace qm::test
