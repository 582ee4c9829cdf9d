/*
 * Owns the global sounds in one list per channel and takes them from creation by name, through the
 * frame update, to deletion. Creation asks a channel's source for the sound and stores it in the
 * list. Single deletions and the mass delete both end in discard, which hands the object to a
 * release queue instead of freeing it on the spot. A removal moves the last entry, so an index
 * into a list holds only until the list changes. The scene pointer and the volume settings are
 * kept here too, behind lock_.
 */
#include "audio/SoundSystem.h"

#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundPackages.h"
#include "audio/SoundScene.h"
#include "audio/SoundSource.h"
#include "core/log/Log.h"
#include "objects/ObjectRepository.h"
#include "script/ScriptHost.h"
#include "script/ScriptRef.h"
#include "script/ScriptReleaseQueue.h"

#include <cstring>

namespace qm {

namespace {

constexpr const char* kUnnamedGlobalSound = "g-auto-sound";

// A channel number is also the index into globalSounds_. Callers test it here before the cast to
// size_t, which would turn -1 into a huge index.
bool validChannel(int32_t channel)
{
    return channel >= 0 && channel < kSoundChannelCount;
}

// Global sounds get no id: the repository's forced id is -1 while one is made.
class NoObjectId {
public:
    NoObjectId() { ObjectRepository::current().setForcedId(-1); }
    // Leaving the scope sets the forced id to 0, not to what it was before, so a scope nested in
    // another one would end the outer one's effect early.
    ~NoObjectId() { ObjectRepository::current().setForcedId(0); }
    NoObjectId(const NoObjectId&) = delete;
    NoObjectId& operator=(const NoObjectId&) = delete;
};

} // namespace

const std::vector<std::unique_ptr<Sound>>& SoundSystem::globalSounds(int32_t channel) const
{
    // One shared empty list lets the method return a reference for a bad channel as well; a caller
    // then walks over nothing.
    static const std::vector<std::unique_ptr<Sound>> none;
    return validChannel(channel) ? globalSounds_[size_t(channel)] : none;
}

void SoundSystem::setScene(SoundScene* scene)
{
    std::lock_guard hold(lock_);
    scene_ = scene;
}

// With skip set the global sounds are left alone, but the scene is still asked and gets the flag
// passed on. The result is false when any refresh reported a failure.
bool SoundSystem::applyVolumes(bool skip)
{
    std::lock_guard hold(lock_);
    bool all = true;
    if (!skip) {
        // The refresh stands left of the && so that it runs for each sound even after one has
        // failed.
        for (auto& list : globalSounds_)
            for (auto& sound : list)
                all = sound->refreshVolume() && all;
    }
    if (scene_ && !scene_->refreshPlayingSounds(skip))
        all = false;
    return all;
}

void SoundSystem::setVolumes(const SoundVolumes& volumes)
{
    std::lock_guard hold(lock_);
    volumes_ = volumes;
}

SoundVolumes SoundSystem::volumesCopy()
{
    // The copy is made under the lock, so a reader gets one consistent set and not a mix of values
    // from before and after a setVolumes call.
    std::lock_guard hold(lock_);
    return volumes_;
}

// Gives the first match by display name, or -1 for a bad channel, a null name or no match.
int32_t SoundSystem::findGlobalSound(int32_t channel, const char* name) const
{
    if (!validChannel(channel) || !name)
        return -1;
    const auto& list = globalSounds_[size_t(channel)];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && std::strcmp(list[i]->displayName(), name) == 0)
            return int32_t(i);
    return -1;
}

// A name given by the caller must be new in its channel, otherwise the result is null. Without a
// name that test is skipped, so several sounds can share the default one. The list owns the sound
// and the caller only borrows the pointer, which survives a growing vector because the list holds
// unique_ptrs.
Sound* SoundSystem::createGlobalSound(const char* name, int32_t channel, const char* soundName, uint32_t flags)
{
    if (name && findGlobalSound(channel, name) >= 0) {
        Log::error("Global sound [%s] already exist", name);
        return nullptr;
    }
    const char* objectName = name ? name : kUnnamedGlobalSound;
    std::unique_ptr<Sound> sound;
    {
        SoundLockHold hold(*this);
        // Declared after the lock and so destroyed before it: the forced id is put back while the
        // lock is still held.
        NoObjectId noId;
        SoundSource* source = validChannel(channel) ? packages_->findOrCreateSource(channel, soundName) : nullptr;
        if (source)
            sound = source->createSound(flags, objectName, true);
    }
    // A bad channel gives no source and ends here too, so the channel can index the list below
    // without another test.
    if (!sound) {
        const char* key = soundChannelKey(channel);
        Log::error("Can't create [%s] global sound [%s] with name [%s]", key ? key : "", soundName ? soundName : "",
                   objectName);
        return nullptr;
    }
    globalSounds_[size_t(channel)].push_back(std::move(sound));
    return globalSounds_[size_t(channel)].back().get();
}

bool SoundSystem::deleteGlobalSound(Sound* sound, int32_t channel)
{
    // Stays -1 for a bad channel or a sound that is not in the list; deleteGlobalSoundAt then
    // reports the failure.
    int32_t index = -1;
    if (validChannel(channel)) {
        const auto& list = globalSounds_[size_t(channel)];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == sound)
                index = int32_t(i);
    }
    return deleteGlobalSoundAt(channel, index, sound ? sound->displayName() : "");
}

bool SoundSystem::deleteGlobalSoundAt(int32_t channel, int32_t index, const char* name)
{
    if (!validChannel(channel) || index < 0 || size_t(index) >= globalSounds_[size_t(channel)].size())
        return Log::error("Can't find global sound [%s]: Sound Delete failed", name ? name : "");
    SoundLockHold hold(*this);
    auto& list = globalSounds_[size_t(channel)];
    // While the sound's own handler runs, nothing is removed and the sound keeps its place.
    if (list[size_t(index)]->inHandler())
        return Log::error("Global Sound [%s] try to delete self from our event handler", name ? name : "");
    // Deleting index 1 from A, B, C, D leaves A, D, C.
    std::unique_ptr<Sound> sound = std::move(list[size_t(index)]);
    // The last entry takes the freed place.
    if (size_t(index) != list.size() - 1)
        list[size_t(index)] = std::move(list.back());
    list.pop_back();
    discard(std::move(sound));
    return true;
}

// Unlinked at once, freed once no script call runs: a sound's own code may be below the
// handler that deleted it.
void SoundSystem::discard(std::unique_ptr<Sound> sound)
{
    // The script handle and the sound's own resources are given up while this function still owns
    // the object. After the move the pointer must not be used.
    sound->script().releaseScriptHandle();
    sound->release();
    ScriptReleaseQueue::release(std::move(sound));
}

// The "onStop" handlers may delete other sounds: the walk goes by handle.
bool SoundSystem::deleteGlobalSounds()
{
    ScriptHost* host = services_.scriptHost;
    // Scripts are switched on for the walk even if they were disabled, so that the handlers can
    // run; the earlier setting comes back at the end.
    const bool disabled = host && host->scriptsDisabled();
    if (host)
        host->setScriptsDisabled(false);
    // The handlers and the calls they queue run while the lists are walked: the script host
    // refuses a load they ask for.
    for (auto& list : globalSounds_) {
        std::vector<ScriptRef<SoundScript>> playing;
        for (auto& sound : list)
            if (sound->isPlaying())
                playing.emplace_back(&sound->script());
        for (const auto& handle : playing) {
            // The handle is empty when an earlier handler deleted the sound. One that was merely
            // stopped meanwhile is skipped as well.
            SoundScript* script = handle.get();
            if (!script || !script->owner.isPlaying())
                continue;
            script->owner.stop(true);
            if (host)
                host->dispatch();
        }
        // Handlers may have added sounds: everything in the list now goes.
        std::vector<std::unique_ptr<Sound>> doomed = std::move(list);
        list.clear();
        for (auto& sound : doomed) {
            // Only sounds that still play after the first pass, such as ones a handler started,
            // get this second stop.
            if (sound->isPlaying())
                sound->stop(false);
            discard(std::move(sound));
        }
    }
    if (host)
        host->setScriptsDisabled(disabled);
    ScriptReleaseQueue::drain();
    return true;
}

void SoundSystem::updateGlobalSounds(const FrameTimeStep& step)
{
    for (auto& list : globalSounds_) {
        // A handler may add sounds; the index walk sees them and never a moved vector's element.
        for (size_t i = 0; i < list.size(); ++i) {
            // Taken before the late step, so that the second step reaches this same sound, or is
            // skipped when it is gone, whatever stands in slot i by then.
            const ScriptRef<SoundScript> handle(&list[i]->script());
            list[i]->subStepLateUpdate(step, 0);
            if (SoundScript* script = handle.get())
                script->owner.subStepUpdate(step, 0);
        }
    }
}

void SoundSystem::deleteDoneGlobalSounds()
{
    for (int32_t channel = 0; channel < kSoundChannelCount; ++channel) {
        // The search begins again at index 0 after each deletion, because the last entry has moved
        // into the freed place. A failed deletion must end the loop: the same sound would be found
        // again forever.
        for (;;) {
            const auto& list = globalSounds_[size_t(channel)];
            int32_t done = -1;
            for (size_t i = 0; i < list.size() && done < 0; ++i)
                if (list[i]->isDone())
                    done = int32_t(i);
            if (done < 0 || !deleteGlobalSoundAt(channel, done, list[size_t(done)]->displayName()))
                break;
        }
    }
}

} // namespace qm
