#include "model/ModelContext.h"

#include "model/ModelElement.h"
#include "render/pass/ElementPasses.h"

namespace qm {

int32_t ModelContext::render(int32_t pass, int32_t level, int32_t mode)
{
    if (mode == 1) {
        for (ModelElement* e : elements)
            e->renderDepth();
        return 0;
    }
    if (mode != 0)
        return 0;
    int32_t next = 0;
    bool negative = false;
    for (ModelElement* e : elements) {
        for (int32_t i = 0; i < int32_t(e->materials.size()); ++i) {
            const int32_t r = e->renderLevel(i, pass, level);
            if (r > level && (next == 0 || r < next))
                next = r;
            else if (r < 0 && r != -2)
                negative = true;
        }
    }
    if (next > 0)
        return next;
    return negative ? -1 : 0;
}

int32_t ModelContext::renderRainMap(int32_t, int32_t, float, float, int32_t)
{
    for (ModelElement* e : rainMapElements)
        for (int32_t i = 0; i < int32_t(e->materials.size()); ++i)
            renderElementRainMapPass(*e, i);
    return 0;
}

} // namespace qm
