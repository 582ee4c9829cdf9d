#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "core/log/Log.h"

#include <cstring>
#include <memory>

namespace qm {

namespace {

bool validChannel(int32_t channel)
{
    return channel >= 0 && channel < 4;
}

} // namespace

const std::vector<Sound*>& Scene::sounds(int32_t channel) const
{
    static const std::vector<Sound*> none;
    return validChannel(channel) ? sounds_[size_t(channel)] : none;
}

Sound* Scene::createSound(SoundPackages& packages, int32_t channel, const char* name, const char* soundName,
                          uint32_t flags)
{
    if (!validChannel(channel))
        return nullptr;
    SoundLockHold hold(packages.system());
    SoundSource* source = packages.findOrCreateSource(channel, soundName);
    std::unique_ptr<Sound> sound = source ? source->createSound(flags, name, true) : nullptr;
    if (!sound)
        return nullptr;
    sounds_[size_t(channel)].push_back(sound.get());
    return sound.release();
}

bool Scene::adoptSound(Sound* sound, int32_t channel)
{
    if (!sound || !validChannel(channel))
        return false;
    if (!sound->has(Sound::kPushed) && !sound->push())
        return false;
    sounds_[size_t(channel)].push_back(sound);
    return true;
}

Sound* Scene::findSound(const char* name, int32_t channel)
{
    if (!validChannel(channel) || !name)
        return nullptr;
    for (Sound* sound : sounds_[size_t(channel)])
        if (std::strcmp(sound->displayName(), name) == 0)
            return sound;
    return nullptr;
}

bool Scene::deleteSound(int32_t channel, const char* name)
{
    if (!validChannel(channel) || !name)
        return false;
    auto& list = sounds_[size_t(channel)];
    for (size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(list[i]->displayName(), name) == 0)
            return deleteSoundAt(channel, i);
    return false;
}

bool Scene::deleteSoundAt(int32_t channel, size_t index)
{
    auto& list = sounds_[size_t(channel)];
    Sound* sound = list[index];
    SoundLockHold hold(sound->system());
    if (sound->inHandler())
        return Log::error("Scene Sound [%s] try to delete self from our event handler", sound->displayName());
    list.erase(list.begin() + std::ptrdiff_t(index));
    sound->release();
    delete sound;
    return true;
}

bool Scene::refreshPlayingSounds(bool skip)
{
    if (skip)
        return true;
    bool all = true;
    for (auto& list : sounds_)
        for (Sound* sound : list)
            if (sound->isPlaying())
                all = sound->refreshVolume() && all;
    return all;
}

bool Scene::push()
{
    bool all = true;
    for (auto& list : sounds_)
        for (Sound* sound : list)
            if (!sound->has(Sound::kPushed))
                all = sound->push() && all;
    return all;
}

bool Scene::pop()
{
    for (auto& list : sounds_)
        for (Sound* sound : list)
            if (sound->has(Sound::kPushed))
                sound->pop();
    return true;
}

// Sounds without a link target first, linked ones in a second pass.
bool Scene::subStepUpdate(const FrameTimeStep& step, uint32_t bits)
{
    for (bool linked : {false, true})
        for (auto& list : sounds_)
            for (size_t i = 0; i < list.size(); ++i)
                if ((list[i]->link().target() != 0) == linked)
                    list[i]->subStepUpdate(step, bits);
    return true;
}

bool Scene::subStepLateUpdate(const FrameTimeStep& step, uint32_t bits)
{
    for (bool linked : {false, true})
        for (auto& list : sounds_)
            for (size_t i = 0; i < list.size(); ++i)
                if ((list[i]->link().target() != 0) == linked)
                    list[i]->subStepLateUpdate(step, bits);
    deleteDoneSounds();
    return true;
}

void Scene::deleteDoneSounds()
{
    for (int32_t channel = 0; channel < 4; ++channel) {
        auto& list = sounds_[size_t(channel)];
        for (size_t i = 0; i < list.size();) {
            if (list[i]->isDone() && deleteSoundAt(channel, i))
                i = 0;
            else
                ++i;
        }
    }
}

void Scene::release()
{
    timers_.deleteAll();
    for (auto& list : sounds_) {
        std::vector<Sound*> doomed = std::move(list);
        list.clear();
        for (Sound* sound : doomed) {
            sound->release();
            delete sound;
        }
    }
}

} // namespace qm
