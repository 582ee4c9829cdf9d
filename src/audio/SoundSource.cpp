/*
 * Shares one decoder between the sounds made from a resource and the playback threads that read
 * it. Sounds enter the instance list as plain pointers and stay owned by their creators, while
 * threads are owned here and handed out as raw pointers. The decoder opens when the first thread
 * is created, and release refuses to close it until both lists are empty. Nested calls such as
 * createThread into open take the sound lock twice, which works because it is recursive.
 */
#include "audio/SoundSource.h"

#include "audio/Sound.h"
#include "audio/SoundFiles.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundPackages.h"
#include "audio/SoundThread.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"

#include <algorithm>

namespace qm {

namespace {

// Constant-time removal that does not keep the order: taking B out of A, B, C, D leaves A, D, C.
// The iterator must point at a real entry, never at end().
template <class T>
void removeAt(std::vector<T>& list, typename std::vector<T>::iterator at)
{
    // The last entry takes the place of the removed one.
    if (at != list.end() - 1)
        *at = std::move(list.back());
    list.pop_back();
}

} // namespace

SoundSource::SoundSource(SoundPackages& packages, int32_t channel, std::string name, std::string alias)
    : packages_(packages), alias_(std::move(alias)), name_(std::move(name)), channel_(channel), decoder_(*this)
{
}

// Leftover threads and instances are reported, then cleaned up anyway. The loop walks a copy
// because popSound edits instances_ itself.
SoundSource::~SoundSource()
{
    if (!threads_.empty())
        Log::systemError("Can't delete sound [%s]: Not all threads released", name());
    if (!instances_.empty())
        Log::systemError("Not all sounds instances released from sound [%s] from alias [%s]= %i", name(), alias(),
                         int(instances_.size()));
    // Sounds still listed must not pop themselves from a source that is gone.
    for (Sound* sound : std::vector<Sound*>(instances_))
        sound->pop();
    // Members die in reverse order of declaration, so decoder_ would go before threads_; clearing
    // here lets the threads end while the decoder still exists.
    threads_.clear();
    if (decoder_.isOpen())
        decoder_.close();
}

SoundSystem& SoundSource::system()
{
    return packages_.system();
}

std::unique_ptr<Sound> SoundSource::createSound(uint32_t flags, const char* objectName, bool push)
{
    SoundFiles* files = system().services().files.get();
    if (!files || !files->exists(soundChannelKey(channel_), name())) {
        Log::error("Sound resource [%s] NOT found: Fail create sounds object [%s]", name(), objectName);
        return nullptr;
    }
    SoundLockHold hold(system());
    // A channel that always loops overrides the caller: leaving out SOUND_CREATE_LOOP has no
    // effect there.
    const bool loop = soundChannelInfo(channel_)->alwaysLoops || (flags & SOUND_CREATE_LOOP) != 0;
    auto sound = std::make_unique<Sound>(*this, objectName, loop, (flags & SOUND_CREATE_3D) != 0);
    if (push && !sound->push()) {
        Log::resourceError("Can't push new sound instance [%s] to [%s] from alias [%s]", objectName, name(), alias());
        return nullptr;
    }
    return sound;
}

bool SoundSource::open()
{
    if (decoder_.isOpen())
        return Log::systemError("Fail create sound object [%s] from alias [%s]: Already created", name(), alias());
    SoundLockHold hold(system());
    if (!decoder_.load(soundChannelInfo(channel_)->monoRequired))
        return Log::resourceError("Fail create OGG source for sound [%s] from alias [%s] on channel [%s]", name(),
                                  alias(), soundChannelKey(channel_));
    lastUse_ = 0.0f;
    return true;
}

// A source that was never opened counts as released.
bool SoundSource::release()
{
    if (!threads_.empty())
        return Log::systemError(" Not all sounds threads released. Cant release sound [%s] from alias [%s]", name(),
                                alias());
    if (!instances_.empty())
        return Log::systemError(" Not all sounds instances released. Cant release sound [%s] from alias [%s]",
                                name(), alias());
    SoundLockHold hold(system());
    return !decoder_.isOpen() || decoder_.close();
}

// Refusing duplicates keeps each pointer listed once, so a single removal in popSound is enough.
bool SoundSource::pushSound(Sound* sound)
{
    if (std::find(instances_.begin(), instances_.end(), sound) != instances_.end())
        return Log::resourceError("Can't push sound [%s] in [%s] from alias [%s]: Already pushed",
                                  sound->displayName(), name(), alias());
    if (system().soundLog())
        Log::resourceInfo("PUSH sound [%s] in [%s]", sound->displayName(), name());
    SoundLockHold hold(system());
    instances_.push_back(sound);
    return true;
}

// A sound that is not listed is logged but still gives true, so popping twice is no failure for
// the caller.
bool SoundSource::popSound(Sound* sound)
{
    auto at = std::find(instances_.begin(), instances_.end(), sound);
    if (at == instances_.end()) {
        Log::resourceError("Cannot pop sound [%s] from [%s] from alias [%s]: Not pushed now", sound->displayName(),
                           name(), alias());
        return true;
    }
    removeAt(instances_, at);
    return true;
}

SoundThread* SoundSource::createThread(bool is3D, double startTime)
{
    SoundLockHold hold(system());
    if (!decoder_.isOpen() && !open())
        return nullptr;
    auto thread = std::make_unique<SoundThread>(*this, is3D);
    // If allocation fails, the thread is dropped before it is listed. Without allocation on
    // create, the buffer is left for a later allocateThreads.
    if (packages_.allocateOnCreate() && !thread->allocate())
        return nullptr;
    thread->buffer().time = startTime;
    threads_.push_back(std::move(thread));
    return threads_.back().get();
}

bool SoundSource::releaseThread(SoundThread* thread)
{
    auto at = std::find_if(threads_.begin(), threads_.end(), [thread](const auto& t) { return t.get() == thread; });
    if (at == threads_.end())
        return Log::systemError("Can't release sound [%s] from alias [%s] thread: not found", name(), alias());
    SoundLockHold hold(system());
    // Taken out of the list first, because removeAt would otherwise destroy the thread while its
    // buffer is still needed below. Being declared after the lock hold, it also dies before the
    // lock is let go.
    std::unique_ptr<SoundThread> owned = std::move(*at);
    removeAt(threads_, at);
    if (owned->buffer().allocated())
        owned->buffer().deallocate();
    // The buffer dies with the thread at the end of this function, so the decoder has to drop it
    // now.
    decoder_.forget(owned->buffer());
    return true;
}

bool SoundSource::allocateThreads()
{
    SoundLockHold hold(system());
    bool all = true;
    // allocate stands left of && so that it runs even after a failure: if the second of three
    // threads fails, the third is still tried and the result is false.
    for (auto& thread : threads_)
        if (!thread->buffer().allocated())
            all = thread->allocate() && all;
    return all;
}

// The threads stay listed without buffers, so allocateThreads can equip them again.
bool SoundSource::releaseThreadBuffers()
{
    SoundLockHold hold(system());
    bool all = true;
    for (auto& thread : threads_)
        if (thread->buffer().allocated())
            all = thread->buffer().deallocate() && all;
    return all;
}

void SoundSource::update(const FrameTimeStep& step)
{
    lastUse_ = float(step.world.time);
    for (auto& thread : threads_)
        thread->update();
}

} // namespace qm
