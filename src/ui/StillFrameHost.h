#pragma once

#include "ui/OverlayParticle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// What the overlay needs of the game around it: the camera mode's routing of the mouse, the
// virtual cursor, the world clock, the video settings' blur switch and the models of the
// current scene that items follow. The program plugs in its own; this one stands alone.
class StillFrameHost {
public:
    enum class LinkState { Ok, Broken, NotModel };

    virtual ~StillFrameHost() = default;

    // The input kind of the effective camera mode (2 and 3 use the cursor).
    virtual int32_t inputKind() const { return 2; }
    // The current camera mode draws the 3D scene.
    virtual bool showsScene() const { return true; }
    virtual float cursorX() const { return 0.0f; }
    virtual float cursorY() const { return 0.0f; }
    // The world clock's time now (a fresh capture).
    virtual double worldTime() const { return 0.0; }
    virtual bool blurHalos() const { return false; }
    // A game object of the current scene by name: its handle, 0 when absent.
    virtual uint32_t findObject(const std::string&) { return 0; }
    // The index of a model's action zone by exact name, -1 when absent.
    virtual int32_t actionZone(uint32_t, const std::string&) { return -1; }
    // The screen position of a linked object's action zone.
    virtual LinkState linkPosition(uint32_t, int32_t, float&, float&) { return LinkState::Broken; }
    // A stand-alone particle of the named effect, labelled with the item's name; none when
    // the effect cannot be made. The scene's particles plug in here.
    virtual std::unique_ptr<OverlayParticle> createParticle(const std::string&, const std::string&) { return {}; }
    // The bytes of a data file of the packages; false when missing.
    virtual bool readDataFile(const std::string&, std::vector<uint8_t>&) { return false; }
};

} // namespace qm
