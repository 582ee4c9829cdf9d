/*
 * Scans the casters once and remembers the first with records as the fallback, since the main
 * character may come later in the list.
 */
#include "scene/shadow/ShadowBlurCaster.h"

namespace qm {

const SceneShadows::Caster* shadowBlurCaster(const SceneShadows& shadows, uint32_t mainCharacter)
{
    const SceneShadows::Caster* first = nullptr;
    for (const SceneShadows::Caster& caster : shadows.casters()) {
        if (caster.records.empty())
            continue;
        if (caster.handle == mainCharacter)
            return &caster;
        if (!first)
            first = &caster;
    }
    return first;
}

} // namespace qm
