#include "game/SaveGame.h"

#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "script/TimerCore.h"

namespace qm {

void SaveGame::updateProgress(int32_t, float)
{
}

std::recursive_mutex& SaveGame::loaderLock()
{
    return loaderLock_;
}

Scene* SaveGame::currentScene() const
{
    if (currentIndex_ < 0 || currentIndex_ >= int32_t(sceneIds_.size()) || sceneIds_[size_t(currentIndex_)] == 0)
        return nullptr;
    GameObject* object = ObjectRepository::current().find(sceneIds_[size_t(currentIndex_)]);
    return object && object->kind() == GO_SCENE ? static_cast<Scene*>(object) : nullptr;
}

bool SaveGame::finalizeScenes(TimerCore& globalTimers, ObjectRepository& objects, std::recursive_mutex& soundLock)
{
    sceneIds_.clear();
    currentIndex_ = -1;
    globalTimers.deleteAll();
    objects.releaseAll(soundLock);
    return true;
}

int32_t SaveGame::writeState(DataStream&)
{
    return 0;
}

int32_t SaveGame::readState(DataStream&)
{
    return 0;
}

} // namespace qm
