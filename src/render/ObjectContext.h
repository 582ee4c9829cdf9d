#pragma once

#include <cstdint>

namespace qm {

struct FrameTimeStep;

// How a model, particle or sprite resource takes part in drawing. render answers the next
// level wanted: 0 done for the frame, above the current level call again then, anything
// else stay without a level of its own.
class ObjectContext {
public:
    virtual int32_t kind() const { return 0; }
    virtual ~ObjectContext() = default;
    virtual bool isActive() { return false; }
    virtual int32_t render(int32_t /*pass*/, int32_t /*level*/, int32_t /*mode*/) { return 0; }
    // Draws into the rain occlusion map; the map's origin x, origin z and its pass-through value.
    virtual int32_t renderRainMap(int32_t /*pass*/, int32_t /*level*/, float /*originX*/, float /*originZ*/,
                                  int32_t /*value*/)
    {
        return 0;
    }
    virtual bool update(const FrameTimeStep& /*frame*/) { return true; }
};

} // namespace qm
