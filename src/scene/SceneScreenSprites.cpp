// The still-frame camera mode takes the scene's sprites off the screen and back.
#include "scene/Scene.h"

#include "scene/sprite/Sprite.h"

namespace qm {

bool Scene::setSpritesPushed(bool pushed)
{
    bool result = true;
    for (GameObject* object : sprites_.objects()) {
        auto* sprite = dynamic_cast<Sprite*>(object);
        if (!sprite || sprite->isHidden() || ((sprite->flags() & Sprite::kPushed) != 0) == pushed)
            continue;
        result = (pushed ? sprite->push() : sprite->pop()) && result;
    }
    return result;
}

} // namespace qm
