#pragma once

#include "render/StillFrameOverlay.h"
#include "ui/Console.h"
#include "ui/StillFrameData.h"
#include "ui/UnicodeInputBox.h"

#include <cstdint>
#include <memory>

namespace qm {

class FontManager;
class Log;
class RenderCore;
class RenderResourceManager;
struct ResourceContext;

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
    Console& console() { return console_; }
    UnicodeInputBox& inputBox() { return inputBox_; }
    // The render core's fonts, loaded through the resource context; registered in the
    // render core's font slot.
    void attachFonts(ResourceContext& context);
    FontManager* fonts() { return fonts_.get(); }
    // The log the console shows; none: the current one.
    void setConsoleLog(const Log* log) { consoleLog_ = log; }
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
    // Only a switched-on console has lines: an unused one costs no items.
    void createConsoleLines() override
    {
        if (console_.enabled)
            console_.createLines();
    }
    void deleteConsoleLines() override { console_.deleteLines(); }
    // The overlay's key hook: the edit box first, then the mouse buttons.
    bool onKey(int32_t key, bool pressed);

    bool createVertexBuffer() override;
    bool hasVertexBuffer() const override { return (flags_ & kVertexBuffer) != 0; }
    bool restoreDeviceResources() override;
    void releaseDeviceResources() override;
    void forgetDeviceObjects() override;

private:
    StillFrameDataItem* resolve(OverlayItemHandle handle) const;

    RenderCore* core_;
    uint32_t flags_ = 0;
    std::unique_ptr<StillFrameHost> host_;
    std::unique_ptr<FontManager> fonts_;
    std::unique_ptr<RenderResourceManager> fontSlot_;
    StillFrameData stillFrames_;
    Console console_{stillFrames_};
    UnicodeInputBox inputBox_{stillFrames_};
    const Log* consoleLog_ = nullptr;
};

} // namespace qm
