#pragma once

namespace qm {

class EngineCore;

// Wires the render targets' scene and camera hooks (mirror, screenshots, save capture) to
// the engine's current scene, its camera and the camera mode.
void attachRenderTargetHooks(EngineCore& engine);

} // namespace qm
