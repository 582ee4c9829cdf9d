#include "scene/LightSetLibrary.h"

namespace qm {

bool LightSetLibrary::initialize()
{
    initialized_ = true;
    return true;
}

void LightSetLibrary::release()
{
    initialized_ = false;
}

} // namespace qm
