// The still-frame camera mode takes the scene's shown sprites off the screen and back.
#include "scene/Scene.h"

namespace qm {

// Only sprites this call took down are put back, so leaving the still-frame mode when it
// was not entered from the 2d mode pushes nothing twice.
bool Scene::setSpritesPushed(bool pushed)
{
    if (pushed != spritesTakenDown_)
        return true;
    bool result = true;
    for (GameObject* sprite : sprites_.objects()) {
        if (sprite->isHidden())
            continue;
        result = (pushed ? sprite->push() : sprite->pop()) && result;
    }
    spritesTakenDown_ = !pushed;
    return result;
}

} // namespace qm
