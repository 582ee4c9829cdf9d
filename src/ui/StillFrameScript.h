#pragma once

struct lua_State;

namespace qm {

class StillFrameData;

// The overlay's script classes "StillFrame", "Image", "Frame" and "Color", the effect
// constants of "Image" and the global "stillframe".
void registerStillFrameClasses(lua_State* state, StillFrameData& overlay);

} // namespace qm
