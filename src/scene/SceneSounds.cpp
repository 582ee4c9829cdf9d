/*
 * Keeps a scene's sounds in four member lists, one per channel, and creates, adopts, finds,
 * deletes and resumes them there. A sound enters a list by createSound or adoptSound and leaves
 * through deleteSoundAt, which stops it, takes it out, releases it and hands the object to the
 * script release queue. Stopping a sound runs script that may change the same lists, so an index
 * held across a deletion has to be looked up again.
 */
#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "script/ScriptReleaseQueue.h"

#include <cstring>
#include <memory>

namespace qm {

namespace {

constexpr const char* kChannelNames[4] = {"effect", "voice", "ambient", "music"};
constexpr const char* kAutoName = "auto-sound-id";

bool validChannel(int32_t channel)
{
    return channel >= 0 && channel < 4;
}

} // namespace

std::vector<Sound*> Scene::sounds(int32_t channel) const
{
    std::vector<Sound*> out;
    if (validChannel(channel))
        for (GameObject* object : sounds_[size_t(channel)].objects())
            out.push_back(static_cast<Sound*>(object));
    return out;
}

Sound* Scene::createSound(SoundPackages& packages, int32_t channel, const char* name, const char* soundName,
                          uint32_t flags)
{
    if (!validChannel(channel))
        return nullptr;
    // Only a given name is checked for duplicates. Unnamed sounds all get kAutoName, so that name
    // can occur several times in one channel.
    if (name && findSound(name, channel)) {
        Log::error("Scene sound [%s] already exist in scene [%s]", name, this->name());
        return nullptr;
    }
    const char* objectName = name ? name : kAutoName;
    // Taken before the source lookup and held until the function returns, so finding the source,
    // creating the sound and appending it happen under one hold.
    SoundLockHold hold(packages.system());
    SoundSource* source = packages.findOrCreateSource(channel, soundName);
    std::unique_ptr<Sound> sound = source ? source->createSound(flags, objectName, true) : nullptr;
    if (!sound) {
        Log::error("Can't create [%s] sound [%s] with name [%s]", kChannelNames[channel], soundName ? soundName : "",
                   objectName);
        return nullptr;
    }
    sounds_[size_t(channel)].append(*sound);
    // The unique_ptr lets go only after the append; a creation that failed has returned earlier
    // and left the list as it was.
    return sound.release();
}

bool Scene::adoptSound(Sound* sound, int32_t channel)
{
    if (!sound || !validChannel(channel))
        return false;
    // A sound that is already pushed is not pushed twice, and one whose push fails does not enter
    // the list.
    if (!sound->has(Sound::kPushed) && !sound->push())
        return false;
    sounds_[size_t(channel)].append(*sound);
    return true;
}

Sound* Scene::findSound(const char* name, int32_t channel)
{
    if (!validChannel(channel) || !name)
        return nullptr;
    return static_cast<Sound*>(sounds_[size_t(channel)].find(name));
}

bool Scene::deleteSound(int32_t channel, const char* name)
{
    if (!validChannel(channel) || !name)
        return false;
    int32_t index = 0;
    if (!sounds_[size_t(channel)].find(name, &index))
        return false;
    return deleteSoundAt(channel, size_t(index));
}

bool Scene::deleteSoundAt(int32_t channel, size_t index)
{
    SceneMemberList& list = sounds_[size_t(channel)];
    auto* sound = static_cast<Sound*>(list.at(index));
    // An empty slot has nothing to stop or release, so removing it counts as success.
    if (!sound) {
        list.removeAt(index);
        return true;
    }
    SoundLockHold hold(sound->system());
    if (sound->inHandler())
        return Log::error("Sound [%s] try to delete self from our event handler", sound->displayName());
    if (sound->isPlaying()) {
        // Its "onStop" runs here, a script call: the host refuses a load it asks for, and what
        // it releases (this sound's scene included) stays in memory until the frame's safe point.
        sound->stop(true);
        // The handler may have removed other sounds. If this one was at 2 and the handler deleted
        // the one at 0, it is now at 1, and the old index would take out its neighbour.
        const int32_t now = list.indexOf(sound);
        if (now < 0)
            return true; // the handler took it out already
        index = size_t(now);
    }
    list.removeAt(index);
    sound->release();
    ScriptReleaseQueue::releaseObject(sound);
    return true;
}

bool Scene::refreshPlayingSounds(bool skip)
{
    if (skip)
        return true;
    // refreshVolume() stands left of the && below, so one failure does not keep the later sounds
    // from being refreshed.
    bool all = true;
    for (const SceneMemberList& list : sounds_)
        for (GameObject* object : list.objects())
            if (auto* sound = static_cast<Sound*>(object); sound->isPlaying())
                all = sound->refreshVolume() && all;
    return all;
}

// After a saved game is read: a sound that played plays again.
bool Scene::restoreSounds(const FrameTimeStep& step)
{
    bool result = true;
    for (size_t channel = 0; channel < sounds_.size(); ++channel)
        for (size_t i = 0; i < sounds_[channel].size(); ++i) {
            auto* sound = static_cast<Sound*>(sounds_[channel].at(i));
            if (!sound) {
                // An empty slot makes the whole result an error, but the sounds after it are still
                // restored.
                result = Log::error("The [%s] sound [%i] in scene [%s] has NULL ptr", kChannelNames[channel],
                                    int32_t(i), name());
                continue;
            }
            if (!sound->isPlaying() || sound->has(Sound::kConnected))
                continue;
            // A restored sound's own update clears its playing flag and fades it back in.
            if (sound->envelope().active) {
                sound->subStepUpdate(step, 0);
            } else {
                sound->restorePlay();
            }
        }
    return result;
}

} // namespace qm
