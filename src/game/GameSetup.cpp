#include "game/GameSetup.h"

#include "audio/SoundChannel.h"
#include "audio/SoundSystem.h"
#include "core/config/IniFile.h"
#include "input/ButtonTable.h"
#include "input/InputVirtualDevices.h"
#include "platform/os/FileSystem.h"
#include "render/RenderDevice.h"

#include <mutex>

namespace qm {

namespace {

// The device rows the live settings go to: the applied record's into the first, the
// edited record's into the second, the one the device runs with.
constexpr int32_t kAppliedRow = RenderDevice::kSafeRow;
constexpr int32_t kEditedRow = 1;

constexpr int32_t kVolumeChannels[] = {SOUND_CHANNEL_MASTER, SOUND_CHANNEL_EFFECT, SOUND_CHANNEL_VOICE,
                                       SOUND_CHANNEL_AMBIENT, SOUND_CHANNEL_MUSIC};

// The settings that take effect while being edited. Texture filtering is among them: a
// change of it needs no restart, so it must reach the device without one.
void copyLiveVideo(const VideoSettings& from, VideoSettings& to)
{
    to.texture = from.texture;
    to.water = from.water;
    to.waterReflection = from.waterReflection;
    to.shadows = from.shadows;
    to.gamma = from.gamma;
    to.pp_depth = from.pp_depth;
    to.pp_bloom = from.pp_bloom;
}

bool needsDeviceReset(const VideoSettings& a, const VideoSettings& b)
{
    return a.windowMode != b.windowMode || a.res_width != b.res_width || a.res_height != b.res_height
        || a.adapter != b.adapter || a.bits != b.bits || a.aa != b.aa || a.vSync != b.vSync
        || ((a.details == 0) != (b.details == 0));
}

} // namespace

void GameSetup::attachConfig(IniFile& config, std::string setupIniPath)
{
    config_ = &config;
    setupIniPath_ = std::move(setupIniPath);
}

void GameSetup::init(bool quick)
{
    setDefaults(applied_);
    if (config_) {
        // The reload the options ask for is performed at once.
        config_->reloadPending = false;
        // A first start has no setup.ini yet: the defaults stand, nothing is wrong.
        if (os::fileExists(setupIniPath_))
            config_->read(setupIniPath_, false);
        readFromConfig(applied_);
        if (renderDevice_)
            applied_.video.fitToDisplay(*renderDevice_, *config_);
    }
    edited_ = applied_;
    if (quick)
        applyToDevices(applied_);
    else
        apply();
    if (config_)
        config_->savePending = false;
}

void GameSetup::setDefaults(GameOptions& record)
{
    record.video = VideoSettings{};
    if (renderDevice_ && config_)
        record.video.setDeviceDefaults(*renderDevice_, *config_);
    record.setDefaultsExceptVideo();
    if (sound_)
        sound_->applyVolumes(false);
    if (input_)
        input_->button.setDefaultBindings();
}

bool GameSetup::writeToConfig(const GameOptions& record)
{
    if (!config_)
        return true;
    record.video.save(*config_, kVideoSection);
    record.writeTo(*config_);
    if (input_)
        for (int32_t button = 0; button < kVirtualButtonCount; ++button)
            input_->button.writeBinding(*config_, kKeysSection, button);
    config_->savePending = true;
    config_->reloadPending = false;
    return true;
}

bool GameSetup::readFromConfig(GameOptions& record)
{
    if (!config_)
        return true;
    record.video.load(*config_, kVideoSection);
    record.readFrom(*config_);
    if (input_)
        for (int32_t button = 0; button < kVirtualButtonCount; ++button)
            input_->button.readBinding(*config_, kKeysSection, button);
    return true;
}

void GameSetup::save()
{
    if (!config_)
        return;
    writeToConfig(applied_);
    config_->savePending = false;
    config_->reloadPending = false;
    config_->write(setupIniPath_);
    if (config_->reloadPending) {
        config_->reloadPending = false;
        // A first start has no setup.ini yet: the defaults stand, nothing is wrong.
        if (os::fileExists(setupIniPath_))
            config_->read(setupIniPath_, false);
    }
}

void GameSetup::applyToDevices(const GameOptions& record)
{
    if (renderDevice_) {
        renderDevice_->current() = record.video;
        renderDevice_->applyTextureFiltering();
        renderDevice_->refreshPostProcessing();
    }
    copyVolumes(record);
    if (input_) {
        InputSetup& setup = input_->setup;
        setup.cursorSpeedX = setup.cursorSpeedY = pointerSpeedForSense(record.mouseSense);
        setup.lookSpeedX = setup.lookSpeedY = lookSpeedForSense(record.cameraSense);
        setup.invertY = record.invertCamera ? 1 : 0;
    }
}

void GameSetup::readFromDevices(GameOptions& record)
{
    if (renderDevice_)
        record.video = renderDevice_->current();
    if (sound_) {
        const SoundVolumes volumes = sound_->volumesCopy();
        for (int32_t channel : kVolumeChannels)
            record.volumes.entry(channel)->userVolume = volumes.entry(channel)->userVolume;
    }
    if (input_) {
        record.mouseSense = senseForPointerSpeed(input_->setup.cursorSpeedX);
        record.cameraSense = senseForLookSpeed(input_->setup.lookSpeedX);
        record.invertCamera = input_->setup.invertY != 0;
    }
}

bool GameSetup::detectChanges()
{
    const VideoSettings& a = applied_.video;
    const VideoSettings& e = edited_.video;
    const bool reset = needsDeviceReset(a, e);
    const bool reload = reset || a.nmap != e.nmap || a.quality != e.quality;
    edited_.changeFlags = (reset ? GameOptions::kNeedsDeviceReset : 0u)
                        | (reload ? GameOptions::kNeedsResourceReload : 0u);
    applyLive();
    return edited_.changeFlags == 0;
}

bool GameSetup::applyInput()
{
    applyLive();
    if (input_) {
        InputSetup& setup = input_->setup;
        setup.cursorSpeedX = setup.cursorSpeedY = pointerSpeedForSense(edited_.mouseSense);
        setup.lookSpeedX = setup.lookSpeedY = lookSpeedForSense(edited_.cameraSense);
        setup.invertY = edited_.invertCamera ? 1 : 0;
    }
    return true;
}

bool GameSetup::applySound()
{
    applyLive();
    if (sound_)
        sound_->applyVolumes(false);
    return true;
}

bool GameSetup::applyRender()
{
    applyLive();
    if (renderDevice_)
        renderDevice_->applyTextureFiltering();
    return true;
}

bool GameSetup::apply()
{
    const bool live = detectChanges();
    applySound();
    applyInput();
    applyRender();
    applied_ = edited_;
    save();
    return live;
}

void GameSetup::cancel()
{
    edited_ = applied_;
    applyLive(edited_, kEditedRow);
    apply();
}

// The applied record first, so that the devices end with the edited one.
void GameSetup::applyLive()
{
    applyLive(applied_, kAppliedRow);
    applyLive(edited_, kEditedRow);
}

void GameSetup::applyLive(const GameOptions& record, int32_t row)
{
    if (renderDevice_) {
        copyLiveVideo(record.video, renderDevice_->row(row));
        // Filtering rebuilds the ramp from the current row; this record's gamma is wanted.
        renderDevice_->applyTextureFiltering();
        renderDevice_->buildGammaRamp(record.video.gamma);
        renderDevice_->refreshPostProcessing();
    }
    copyVolumes(record);
}

// Under the sound lock: the streaming thread reads the volumes. The scripts' channel gains
// stay as the scripts set them.
void GameSetup::copyVolumes(const GameOptions& record)
{
    if (!sound_)
        return;
    std::lock_guard hold(sound_->lock());
    for (int32_t channel : kVolumeChannels)
        sound_->volumes().entry(channel)->userVolume = record.volumes.entry(channel)->userVolume;
}

} // namespace qm
