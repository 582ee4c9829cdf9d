#include "game/Dialog.h"

#include "scene/Scene.h"

namespace qm {

Dialog::Dialog(Scene& scene, std::string_view dataName, std::string_view label)
    : GameObject(std::string(dataName) + "." + std::string(label)), sceneId_(scene.id())
{
}

bool Dialog::push()
{
    flags_ |= kPushed;
    return true;
}

bool Dialog::pop()
{
    flags_ &= ~kPushed;
    return true;
}

int32_t Dialog::resolveAlias(const char*)
{
    return 0;
}

bool Dialog::aimTransform(int32_t, Pose&)
{
    return false;
}

} // namespace qm
