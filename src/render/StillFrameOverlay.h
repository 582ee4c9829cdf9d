#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct FrameTimeStep;

// An overlay item as the renderer holds it: a slot and its generation; slot 0 names nothing.
struct OverlayItemHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
};

// How the renderer places one of its own overlay items (splash, post effects): a rectangle
// of the 1024 x 768 virtual screen with a texture, an optional mask, a colour, its drawing
// levels and the render flags below.
struct OverlayItemPlacement {
    static constexpr uint32_t kMaskAlphaAlone = 0x1; // the mask's alpha replaces the item's
    static constexpr uint32_t kSceneModes = 0x2;     // shown only in modes that show the scene
    static constexpr uint32_t kSecondBlend = 0x4;    // added to the target
    static constexpr uint32_t kAlphaAsColor = 0x8;   // the texture's alpha replicated as colour

    float x = 0, y = 0, width = 1024, height = 768;
    float color[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::string texture;
    std::string mask; // empty: none
    int32_t order = 0;
    int32_t particleOrder = 0;
    uint32_t renderFlags = 0;
};

// The overlay the render core draws last in every frame. The user interface implements it
// and the program plugs it in; until then nothing is drawn. Items are named by handles that
// stop resolving when the item goes, whoever deletes it.
class StillFrameOverlay {
public:
    virtual ~StillFrameOverlay() = default;

    // None when the name is taken or invalid.
    virtual OverlayItemHandle createItem(std::string_view) { return {}; }
    virtual OverlayItemHandle findItem(std::string_view) { return {}; }
    // A handle that no longer resolves is ignored.
    virtual void removeItem(OverlayItemHandle) {}
    virtual bool placeItem(OverlayItemHandle, const OverlayItemPlacement&) { return false; }
    virtual bool itemPlacement(OverlayItemHandle, OverlayItemPlacement&) const { return false; }
    virtual size_t itemCount() const { return 0; }

    virtual void tick(const FrameTimeStep&) {}
    virtual void render() {}
    virtual void clear() {}
    // The on-screen log's line items: made once the device exists, deleted with a scene.
    virtual void createConsoleLines() {}
    virtual void deleteConsoleLines() {}

    // Device data: the shared quad, the items' textures around a reset.
    virtual bool createVertexBuffer() { return false; }
    virtual bool hasVertexBuffer() const { return false; }
    virtual bool restoreDeviceResources() { return true; }
    virtual void releaseDeviceResources() {}
    // Forgets the device objects without touching the device (a new device is coming).
    virtual void forgetDeviceObjects() {}
};

} // namespace qm
