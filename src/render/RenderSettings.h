#pragma once

namespace qm {

class IniFile;

// The render settings (sections "render" and "shadow"), read at start and again by
// the render core. Seam: read with the render core.
void readRenderSettings(IniFile& config);

} // namespace qm
