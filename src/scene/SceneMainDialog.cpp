// The scene's main dialog as the rest of the engine asks it: aliases, aims, playing.
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"
#include "scene/parts/SceneDialogPart.h"

namespace qm {

SceneDialogPart* Scene::mainDialogPart() const
{
    return mainDialog_ ? dynamic_cast<SceneDialogPart*>(resolveObjectHandle(mainDialog_)) : nullptr;
}

int32_t Scene::resolveMainDialogAlias(const char* name) const
{
    SceneDialogPart* dialog = mainDialogPart();
    return dialog ? dialog->resolveAlias(name) : 0;
}

bool Scene::mainDialogAimTransform(int32_t objectId, Pose& out) const
{
    SceneDialogPart* dialog = mainDialogPart();
    return dialog && dialog->aimTransform(objectId, out);
}

bool Scene::isMainDialogPlaying() const
{
    const SceneDialogPart* dialog = mainDialogPart();
    return dialog && dialog->isPlay();
}

} // namespace qm
