#pragma once

namespace qm {

class EngineCore;
class GuiSystem;

// Builds the user interface's overlay with the engine's services, plugs it into the render
// core and registers its script classes. Before the device is created.
void attachOverlay(EngineCore& engine);
// The overlay plugged in by attachOverlay; none before.
GuiSystem* engineGui(EngineCore& engine);

} // namespace qm
