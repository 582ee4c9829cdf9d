/*
 * Both readers have empty bodies, so the configuration passed in stays untouched.
 */
#include "ui/StillFrameSettings.h"

namespace qm {

void readStillFrameDebugSettings(IniFile&) {}

void readStillFrameHelperSettings(IniFile&) {}

} // namespace qm
