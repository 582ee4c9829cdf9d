#pragma once

namespace qm {

class EngineCore;
class GuiSystem;

// Builds the user interface's overlay with the engine's services, plugs it into the render
// core and registers its script classes. Before the device is created.
void attachOverlay(EngineCore& engine);
// The game's scene-data release: the console's line items go before the overlay is cleared.
void deleteConsoleLines(EngineCore& engine);
// The overlay plugged in by attachOverlay; none before.
GuiSystem* engineGui(EngineCore& engine);

} // namespace qm
