/*
 * Brings the sound device up, drives it once per frame and takes it down again. start creates the
 * device, sets the primary format, which also yields the 3D listener, and launches the streaming
 * thread last. Each update places the listener from the scene's camera, advances an output that
 * follows the frame clock, then updates the global sounds and commits the deferred listener
 * settings. shutdown empties everything under the sound lock but leaves the thread alive; the next
 * start or the destructor joins it.
 */
#include "audio/SoundSystem.h"

#include "audio/Sound.h"
#include "audio/ScriptSoundManager.h"
#include "audio/SoundChannel.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundPackages.h"
#include "audio/StreamingThread.h"
#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "core/thread/SpinLock.h"
#include "core/time/FrameTimeStep.h"
#include "platform/sound/BackendChoice.h"
#include "platform/sound/Device.h"
#include "platform/sound/Listener.h"
#include "platform/sound/Output.h"

#include <string>

namespace qm {

namespace {

constexpr SoundQuality kQualities[] = {{16, 11025}, {16, 22050}, {16, 44100}};

struct CapsReport {
    uint32_t flag;
    bool whenSet; // report when the flag is set, otherwise when it is missing
    bool warning;
    const char* text;
};

// The first row reports a flag that is present, the others a capability that is missing.
constexpr CapsReport kCapsReports[] = {
    {sound::devcaps::EmulDriver, true, true,
     "Sound: The device does not have a DirectSound driver installed, so it is being emulated through the "
     "waveform-audio functions. Performance degradation should be expected"},
    {sound::devcaps::PrimaryMono, false, false, "Sound: Device not support primary mono buffer"},
    {sound::devcaps::SecondaryMono, false, false, "Sound: Device not support secondary mono buffer"},
    {sound::devcaps::SecondaryStereo, false, false, "Sound: Device not support secondary stereo buffer"},
    {sound::devcaps::Secondary16Bit, false, false, "Sound: Device not support secondary 16 bit buffer"},
    {sound::devcaps::Primary16Bit, false, false, "Sound: Device not support primary 16 bit buffer"},
};

// Each level tried in turn, with the message logged when it fails.
struct LevelTry {
    uint32_t level;
    const char* failure;
};

// Tried in this order after the requested level has failed. The last row has no message of its
// own.
constexpr LevelTry kFallbackLevels[] = {
    {sound::level::Exclusive, "Can't set DirectSound8 device EXCLUSIVE cooperative level"},
    {sound::level::Normal, "Can't set DirectSound8 device NORMAL cooperative level"},
    {sound::level::Priority, nullptr},
};

sound::Vector3 toSound(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

} // namespace

// A negative index also goes to the last row, not the first: -1 and 7 both give 16 bits at 44100.
const SoundQuality& soundQuality(int32_t index)
{
    constexpr int32_t last = int32_t(std::size(kQualities)) - 1;
    return kQualities[index >= 0 && index <= last ? index : last];
}

// packages_ receives this object while the members declared after it, such as services_ and
// globalSounds_, are not yet built, so its constructor must not use them.
SoundSystem::SoundSystem()
    : settings_(std::make_unique<SoundSettings>()), packages_(std::make_unique<SoundPackages>(*this)),
      scriptManager_(std::make_unique<ScriptSoundManager>(*this))
{
    // Reaches the device when Get3DListenerInterface applies the stored parameters.
    listenerParameters_.rolloffFactor = 0.2f;
}

SoundSystem::~SoundSystem()
{
    // Comes first, so that no streaming cycle runs while the members below are torn down.
    stopStreaming();
    // Sounds refer to their sources, so they go before packages_ does.
    for (auto& list : globalSounds_)
        list.clear();
    if (listener_)
        Log::error("Primary Sound buffer Listener not released");
    if (device_)
        Log::error("Sound device not released.");
    // The sources' buffers die before the device and the listener.
    packages_.reset();
    listener_.reset();
    clockedOutput_ = nullptr;
    device_.reset();
}

void SoundSystem::attach(SoundServices services)
{
    services_ = std::move(services);
}

void SoundSystem::spinLock()
{
    // The qualified name reaches the free function; a plain spinLock would find this member.
    qm::spinLock(lock_, std::chrono::milliseconds(1));
}

void SoundSystem::stopStreaming()
{
    if (!thread_)
        return;
    {
        // The lock is held only for the flag. Keeping it across join would deadlock with a thread
        // that is waiting for the same lock.
        std::lock_guard hold(lock_);
        running_ = false;
    }
    thread_->join();
    thread_.reset();
}

bool SoundSystem::start()
{
    // Shutdown leaves the thread running on empty lists: a new start ends it before its own.
    if (!device_)
        stopStreaming();
    // stopStreaming clears this flag, so it is raised again before a new thread is launched.
    running_ = !settings_->disabled;
    if (device_)
        return Log::error("Sound device already initialized");
    // Disabled sound counts as a successful start, with no device, listener or thread.
    if (settings_->disabled) {
        Log::systemInfo("Sound disabled");
        return true;
    }
    if (!initDevice(sound::level::Exclusive))
        return false;
    const SoundQuality& q = quality();
    if (!SetPrimaryBufferFormat(2, q.rate, q.bits))
        return false;
    if (services_.streamingThread) {
        thread_ = std::make_unique<StreamingThread>(*this);
        thread_->signalStart();
    }
    return true;
}

bool SoundSystem::initDevice(uint32_t level)
{
    Log::systemInfo("%s", std::string(100, '-').c_str());
    Log::systemInfo("Initialize sound:");
    listener_.reset();
    clockedOutput_ = nullptr;
    device_.reset();
    if (!createDevice())
        return Log::error("Can't create DirectSound8 interface");
    reportCaps();
    if (!setCooperativeLevel(level))
        return false;
    if (services_.config)
        readSoundAttenuation(*services_.config, attenuation_);
    return true;
}

bool SoundSystem::createDevice()
{
    std::unique_ptr<sound::Output> output =
        services_.createOutput ? services_.createOutput() : sound::createOutputFromEnvironment();
    if (!output)
        return false;
    // A framed backend the environment chose follows the frame clock; a given one is stepped by its maker.
    const bool framed = services_.frameClock ? output->followFrameClock() : output->framed();
    // Taken before the move below, which empties the local pointer but leaves the object at its
    // address. An output supplied through the services is never advanced here.
    clockedOutput_ = !services_.createOutput && framed ? output.get() : nullptr;
    return sound::succeeded(sound::createDevice(std::move(output), device_)) && device_;
}

// Only informs: nothing found here stops the start.
void SoundSystem::reportCaps()
{
    caps_ = sound::DeviceCaps{};
    if (sound::failed(device_->getCaps(caps_))) {
        caps_ = sound::DeviceCaps{};
        Log::error("Sound: can't get current device CAPS");
    }
    for (const CapsReport& r : kCapsReports) {
        // Skips rows whose flag state is not the one to report. With no flags set, the emulation
        // row is skipped and the other five are logged.
        if (((caps_.flags & r.flag) != 0) != r.whenSet)
            continue;
        if (r.warning)
            Log::warning("%s", r.text);
        else
            Log::error("%s", r.text);
    }
    const uint32_t rate = quality().rate;
    if (caps_.maxSecondarySampleRate < rate)
        Log::error("Sound: Current sound frequency not supported: %i (max=%i)", int(rate),
                   int(caps_.maxSecondarySampleRate));
    if (caps_.freeHwMixingAllBuffers > 0)
        Log::systemInfo("Sound: Found hardware sound memory: Try use hardware sound card");
    else
        Log::systemInfo("Sound: Use S/W sound");
    Log::systemInfo("Total HW 3d buffers: %i\nTotal HW 3d streaming buffers: %i\nFree HW mem bytes: %i\nFree HW "
                    "mixing all buffers: %i\nPlay CPU overhead SW buffers: %i\nTotal HW memory: %i\n",
                    int(caps_.freeHw3DAllBuffers), int(caps_.freeHw3DStreamingBuffers), int(caps_.freeHwMemBytes),
                    int(caps_.freeHwMixingAllBuffers), int(caps_.playCpuOverheadSwBuffers),
                    int(caps_.totalHwMemBytes));
}

bool SoundSystem::setCooperativeLevel(uint32_t level)
{
    const void* window = services_.window ? services_.window : this;
    if (sound::succeeded(device_->setCooperativeLevel(window, level)))
        return true;
    Log::error("Can't set DirectSound8 device cooperative level");
    // start asks for the exclusive level, so that level gets a second try here before normal and
    // priority.
    for (const LevelTry& t : kFallbackLevels) {
        if (sound::succeeded(device_->setCooperativeLevel(window, t.level)))
            return true;
        if (t.failure)
            Log::error("%s", t.failure);
    }
    return false;
}

bool SoundSystem::SetPrimaryBufferFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    Log::systemInfo("Set sound primary buffer quality to %iHz/%iBit/%iCh", int(rate), int(bits), int(channels));
    if (!device_)
        return Log::error("Can't set DirectSound8 format: Initialize first");
    sound::BufferDesc desc;
    // DirectSound gives out the 3D listener only from a primary buffer created with 3D control.
    desc.flags = sound::bufcaps::PrimaryBuffer | sound::bufcaps::Ctrl3D;
    std::unique_ptr<sound::Buffer> primary;
    if (sound::failed(device_->createBuffer(desc, primary)) || !primary)
        return Log::error("SetPrimaryBufferFormat: Can't access primary sound buffer");
    primaryFormat_ = sound::pcmFormat(channels, rate, bits);
    if (sound::failed(primary->setFormat(primaryFormat_)))
        return Log::error("SetPrimaryBufferFormat: Can't set format");
    // The device may settle on a format other than the one requested, so the actual one is read
    // back and kept.
    primary->getFormat(primaryFormat_);
    primary->play(sound::play::Looping);
    if (!Get3DListenerInterface(primary.get()))
        return Log::error("SetPrimaryBufferFormat: Can't set 3d listener");
    return true; // the primary buffer goes; the listener keeps the mixer
}

bool SoundSystem::Get3DListenerInterface(sound::Buffer* primary)
{
    if (!primary)
        return Log::error("Can't set DirectSound8 format: Initialize first");
    if (sound::failed(primary->getListener(listener_)) || !listener_)
        return Log::error("Get3DListenerInterface: Can't get 3d interface");
    // Applies the stored parameters, so a listener created by a restart takes over the last known
    // placement and rolloff.
    return sound::succeeded(listener_->setAllParameters(listenerParameters_, sound::apply::Immediate));
}

bool SoundSystem::update(const FrameTimeStep& step)
{
    const SoundListenerView view = services_.listener ? services_.listener() : SoundListenerView{};
    const bool placeListener = listener_ && view.hasScene;
    if (placeListener) {
        // Read first so that fields not set below, such as the rolloff, are written back
        // unchanged. A scene without a camera keeps the previous placement.
        listener_->getAllParameters(listenerParameters_);
        if (view.hasCamera) {
            const Pose& pose = view.cameraPose;
            listenerParameters_.position = toSound(pose.translation);
            // Both axes are negated rows of the rotation: with an identity matrix, front is (0, 0,
            // -1) and top is (0, -1, 0).
            listenerParameters_.orientFront = toSound(Vector3{} - pose.rotation.row[2]);
            listenerParameters_.orientTop = toSound(Vector3{} - pose.rotation.row[1]);
            // A zero velocity keeps camera movement from causing a Doppler shift.
            listenerParameters_.velocity = {};
        }
        // Deferred, so it takes effect at the commit at the end of this update, together with
        // other deferred 3D changes.
        listener_->setAllParameters(listenerParameters_, sound::apply::Deferred);
    }
    if (clockedOutput_) {
        clockedOutput_->advance(step.real.step);
        // What the frame mixed is streamed on the same clock: a sound ends, and its ring is
        // refilled, in the frame that reached it, not at the thread's next cycle of real time.
        packages_->update(step);
    }
    updateGlobalSounds(step);
    // Runs after the update, so sounds that finished in this frame are removed in the same frame.
    deleteDoneGlobalSounds();
    if (placeListener)
        listener_->commitDeferredSettings();
    return true;
}

bool SoundSystem::shutdown()
{
    SoundLockHold hold(*this);
    // Sounds go before the sources, since a source refuses release while instances are listed; the
    // device goes last.
    deleteGlobalSounds();
    packages_->releaseAll();
    listener_.reset();
    clockedOutput_ = nullptr;
    device_.reset();
    return true;
}

float SoundSystem::channelGain(int32_t channel) const
{
    const SoundVolume* v = volumes_.entry(channel);
    // The master channel is only a factor for the others, so asking for its own gain gives 0, as
    // an unknown channel does.
    if (!v || channel == SOUND_CHANNEL_MASTER)
        return 0.0f;
    // With user volumes 0.5 and 0.8 and script gains 1 and 0.5 for channel and master, the result
    // is 0.5 * 0.8 * 1 * 0.5 = 0.2.
    return v->userVolume * volumes_.master.userVolume * v->scriptGain * volumes_.master.scriptGain;
}

// Returned by value, so a cycle can work from one reading of the clocks throughout.
FrameTimeStep SoundSystem::captureStep() const
{
    return services_.clock ? services_.clock() : FrameTimeStep{};
}

} // namespace qm
