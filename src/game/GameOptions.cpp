/*
 * Moves the player's options between a GameOptions record and the configuration store, and
 * converts mouse and camera senses to input speeds and back. Writing and reading walk one shared
 * key table, so a key added there is handled both ways. Volumes go through the sound helpers
 * instead, and the video settings are left to the caller.
 */
#include "game/GameOptions.h"

#include "audio/SoundChannel.h"
#include "core/config/IniFile.h"
#include "core/text/Numbers.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

constexpr const char* kSoundSection = "sound";

// The keys besides video, sound and key bindings, in the order they are written and read.
struct OptionKey {
    // The kind decides which of the three member pointers is dereferenced, so each row must fill
    // the matching one; the other two stay null.
    enum Kind { kSense, kFlag, kInteger, kNumber };
    const char* section;
    const char* key;
    Kind kind;
    float GameOptions::*number = nullptr;
    bool GameOptions::*flag = nullptr;
    int32_t GameOptions::*integer = nullptr;
};

const std::array<OptionKey, 8>& optionKeys()
{
    // The pointers are positional: number, flag, integer. An integer row therefore needs two
    // nullptr before its field. Raise the array size with each new row.
    static const std::array<OptionKey, 8> keys = {{
        {"mouse", "sense", OptionKey::kSense, &GameOptions::mouseSense},
        {"camera", "sense", OptionKey::kSense, &GameOptions::cameraSense},
        {"camera", "invert_camera", OptionKey::kFlag, nullptr, &GameOptions::invertCamera},
        {"game", "subtitles", OptionKey::kFlag, nullptr, &GameOptions::subtitles},
        {"camera", "crosshair", OptionKey::kInteger, nullptr, nullptr, &GameOptions::crosshair},
        {"camera", "crosshair_transparency", OptionKey::kNumber, &GameOptions::crosshairTransparency},
        {"camera", "crosshair_size", OptionKey::kNumber, &GameOptions::crosshairSize},
        {"controls", "autorun", OptionKey::kFlag, nullptr, &GameOptions::autorun},
    }};
    return keys;
}

constexpr int32_t kVolumeChannels[] = {SOUND_CHANNEL_MASTER, SOUND_CHANNEL_EFFECT, SOUND_CHANNEL_VOICE,
                                       SOUND_CHANNEL_AMBIENT, SOUND_CHANNEL_MUSIC};

// A number key that is present and reads as a number; the parser's no-number value is none.
bool readNumber(const IniVariable& variable, float& out)
{
    if (!variable.hasValue())
        return false;
    // The current value goes in as the fallback, and out is assigned only after the check, so a
    // refused key leaves the field as it was.
    const float value = variable.getFloat(out);
    if (value == kNoNumber)
        return false;
    out = value;
    return true;
}

} // namespace

void GameOptions::setDefaultsExceptVideo()
{
    volumes = SoundVolumes{};
    mouseSense = 50.0f;
    cameraSense = 50.0f;
    invertCamera = false;
    subtitles = true;
    crosshair = 0;
    crosshairTransparency = 1.0f;
    crosshairSize = 0.5f;
    autorun = true;
}

void GameOptions::writeTo(IniFile& config) const
{
    writeSoundVolumes(config, volumes, kSoundSection);
    for (const OptionKey& k : optionKeys()) {
        IniVariable& variable = config.category(k.section).variable(k.key);
        switch (k.kind) {
        // Senses and plain numbers are stored alike; the two kinds differ only in reading, where
        // senses are clamped.
        case OptionKey::kSense:
        case OptionKey::kNumber: variable.setFloat(this->*k.number); break;
        case OptionKey::kFlag: variable.setBool(this->*k.flag); break;
        case OptionKey::kInteger: variable.setInt(this->*k.integer); break;
        }
    }
}

void GameOptions::readFrom(IniFile& config)
{
    // Through the sound reader, then what it made of unreadable or out-of-range text undone.
    const SoundVolumes before = volumes;
    readSoundVolumes(config, volumes, kSoundSection);
    for (int32_t channel : kVolumeChannels) {
        float& value = volumes.entry(channel)->userVolume;
        // The restore must come before the clamp, which would turn the no-number marker into an
        // ordinary volume. A stored 1.7 becomes 1.
        value = value == kNoNumber ? before.entry(channel)->userVolume : std::clamp(value, 0.0f, 1.0f);
    }
    for (const OptionKey& k : optionKeys()) {
        const IniVariable& variable = config.category(k.section).variable(k.key);
        switch (k.kind) {
        case OptionKey::kSense:
            // Clamped only when a number was really read: 250 in the file gives 100.
            if (readNumber(variable, this->*k.number))
                this->*k.number = std::clamp(this->*k.number, 0.0f, 100.0f);
            break;
        case OptionKey::kNumber: readNumber(variable, this->*k.number); break;
        case OptionKey::kFlag: variable.getBool(this->*k.flag, this->*k.flag); break;
        case OptionKey::kInteger: this->*k.integer = variable.getInt(this->*k.integer); break;
        }
    }
}

// Floats are compared exactly and the change flags count too, so records with equal options but
// different flags are unequal. Script gains are ignored.
bool GameOptions::operator==(const GameOptions& other) const
{
    for (int32_t channel : kVolumeChannels)
        if (volumes.entry(channel)->userVolume != other.volumes.entry(channel)->userVolume)
            return false;
    return changeFlags == other.changeFlags && video == other.video && mouseSense == other.mouseSense
        && cameraSense == other.cameraSense && invertCamera == other.invertCamera && subtitles == other.subtitles
        && crosshair == other.crosshair && crosshairTransparency == other.crosshairTransparency
        && crosshairSize == other.crosshairSize && autorun == other.autorun;
}

float pointerSpeedForSense(float mouseSense)
{
    // Sense 0..100 maps to 0.1..1.5; the default 50 gives 0.8.
    return 0.014f * mouseSense + 0.1f;
}

float lookSpeedForSense(float cameraSense)
{
    // Sense 0..100 maps to 0.05..0.45; 50 gives 0.25.
    return 0.004f * cameraSense + 0.05f;
}

float senseForPointerSpeed(float pointerSpeed)
{
    // 71.42857 is 1 / 0.014, so 0.8 returns to about 50. Change both formulas together, or senses
    // drift when read back from the devices.
    return (pointerSpeed - 0.1f) * 71.42857f;
}

float senseForLookSpeed(float lookSpeed)
{
    // 250 is 1 / 0.004: 0.25 returns to about 50.
    return (lookSpeed - 0.05f) * 250.0f;
}

} // namespace qm
