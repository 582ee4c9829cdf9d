// What the frame draws of the scene besides its objects.
#include "scene/Scene.h"

#include "scene/sky/Sky.h"

namespace qm {

void Scene::renderSky(bool fixedFunction)
{
    SkyPainter* painter = context_ ? context_->skyPainter : nullptr;
    if (!sky_ || !painter)
        return;
    if (fixedFunction)
        sky_->renderFixedFunction(*painter);
    else
        sky_->render(*painter);
}

} // namespace qm
