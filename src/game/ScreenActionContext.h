#pragma once

#include <cstdint>
#include <string>

namespace qm {

class Sprite;

// What screen actions need of the rest of the game; the engine implements it.
class ScreenActionContext {
public:
    virtual ~ScreenActionContext() = default;

    // The object's action value in the current quest; a missing value is made (-1).
    virtual int32_t objectAction(const std::string& object) = 0;
    // The current scene's sprite named like the current screen, reported when missing.
    virtual Sprite* screenSprite() = 0;
    // The current screen changed.
    virtual bool onScreenSwitched() = 0;
};

} // namespace qm
