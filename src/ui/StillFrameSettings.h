#pragma once

namespace qm {

class IniFile;

// The still-frame debug and helper settings read at start.
// Seam: read with the user interface.
void readStillFrameDebugSettings(IniFile& config);
void readStillFrameHelperSettings(IniFile& config);

} // namespace qm
