#pragma once

#include "render/StillFrameOverlay.h"
#include "ui/StillFrameData.h"

#include <cstdint>
#include <memory>

namespace qm {

class RenderCore;

// The render core's user interface: the still-frame overlay, plugged into the render core as
// its overlay, and the one per-frame entry of it.
class GuiSystem final : public StillFrameOverlay {
public:
    static constexpr uint32_t kConstructed = 0x1;
    static constexpr uint32_t kVertexBuffer = 0x2;   // the shared quad exists
    static constexpr uint32_t kDeviceRestored = 0x4; // the items' device data exists

    // Without a render core nothing is drawn.
    explicit GuiSystem(RenderCore* core);
    ~GuiSystem() override;

    StillFrameData& stillFrames() { return stillFrames_; }
    // The game's services; kept for the overlay's lifetime.
    void setHost(std::unique_ptr<StillFrameHost> host);
    uint32_t flags() const { return flags_; }

    OverlayItemHandle createItem(std::string_view name) override;
    OverlayItemHandle findItem(std::string_view name) override;
    void removeItem(OverlayItemHandle item) override;
    bool placeItem(OverlayItemHandle item, const OverlayItemPlacement& placement) override;
    bool itemPlacement(OverlayItemHandle item, OverlayItemPlacement& out) const override;
    size_t itemCount() const override;

    // The overlay's step on the world clock.
    void tick(const FrameTimeStep& frame) override;
    void render() override;
    void clear() override;

    bool createVertexBuffer() override;
    bool hasVertexBuffer() const override { return (flags_ & kVertexBuffer) != 0; }
    bool restoreDeviceResources() override;
    void releaseDeviceResources() override;
    void forgetDeviceObjects() override;

private:
    StillFrameDataItem* resolve(OverlayItemHandle handle) const;

    uint32_t flags_ = 0;
    std::unique_ptr<StillFrameHost> host_;
    StillFrameData stillFrames_;
};

} // namespace qm
