#pragma once

#include <cstdint>

namespace qm {

class DataStream;

// The screen actions of a scene over the screen-action data of its name; built by the game logic.
class SceneActionsPart {
public:
    virtual ~SceneActionsPart() = default;

    virtual bool push() = 0;
    virtual bool pop() = 0;
    virtual bool pushed() const = 0;
    // The name of the screen (2d camera) shown now; empty when none.
    virtual const char* currentScreen() const = 0;
    // The action of the current screen at the hotspot-mask cell, -1 for none.
    virtual int32_t hitTest(int32_t, int32_t) const { return -1; }
    virtual int32_t writeState(DataStream& stream) const = 0;
    virtual int32_t readState(DataStream& stream) = 0;
};

} // namespace qm
