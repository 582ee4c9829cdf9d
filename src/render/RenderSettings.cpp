#include "render/RenderSettings.h"

namespace qm {

void readRenderSettings(IniFile&) {}

} // namespace qm
