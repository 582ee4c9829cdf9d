#pragma once

namespace qm {

class RenderCore;

// The water reflection is on, its target exists and the camera asked for it this frame:
// the renderer's mirror pass runs.
bool isMirrorActive(RenderCore& core);

} // namespace qm
