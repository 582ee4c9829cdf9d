/*
 * Pins down the arithmetic behind loudness and its path to and from the configuration. Channel and
 * master volumes multiply into a gain, a percentage turns into an integer attenuation, and
 * distance scales the gain down to silence. The remaining tests parse or write a [sound] section
 * and check which values are taken, refused or left alone.
 */
#include "audio/SoundAttenuation.h"
#include "audio/SoundChannel.h"
#include "audio/SoundSystem.h"
#include "audio/SoundVolumes.h"
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qm {
namespace {

// The table fits 1000 * log2(percent / 100), cut toward zero and held at -10000. For 1 percent,
// log2(0.01) is about -6.6438, giving -6643; 0.0001 percent would be near -19931 and is clamped.
// Zero and negative input, which have no logarithm, give the floor as well.
TEST(SoundVolumeRules, DecibelsFromPercent)
{
    const struct {
        float percent;
        int32_t decibels;
    } cases[] = {{100, 0}, {50, -1000}, {25, -2000}, {1, -6643}, {0.1f, -9965}, {0, -10000}, {-5, -10000},
                 {0.0001f, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(decibelsFromPercent(c.percent), c.decibels) << c.percent;
}

TEST(SoundVolumeRules, ChannelGainMultipliesChannelAndMasterBothWays)
{
    SoundSystem system;
    EXPECT_FLOAT_EQ(system.channelGain(SOUND_CHANNEL_VOICE), 0.7f * 0.8f);
    EXPECT_EQ(decibelsFromPercent(100.0f * system.channelGain(SOUND_CHANNEL_VOICE)), -836);
    system.volumes().master.scriptGain = 0.5f;
    system.volumes().music.scriptGain = 0.5f;
    // User volumes 0.4 and 0.8 are multiplied by both script gains, 0.5 * 0.5 = 0.25, giving 0.08.
    // The master index and index 4 yield 0 rather than a gain.
    EXPECT_FLOAT_EQ(system.channelGain(SOUND_CHANNEL_MUSIC), 0.4f * 0.8f * 0.25f);
    EXPECT_EQ(system.channelGain(4), 0.0f);
    EXPECT_EQ(system.channelGain(SOUND_CHANNEL_MASTER), 0.0f);
}

// The gain doesn't fade smoothly to zero at 100: it drops from about 0.0101 at 98.98 straight to 0
// at 98.99. The tolerance of 0.001 is fine enough to tell these two apart.
TEST(SoundVolumeRules, DistanceGainCurveWithDefaults)
{
    const SoundAttenuation a;
    const struct {
        float distance;
        float gain;
    } cases[] = {{0, 1}, {35.5f, 1}, {35.52f, 1}, {50, 0.674f}, {70, 0.348f}, {90, 0.103f}, {98.98f, 0.0101f},
                 {98.99f, 0}, {100, 0}, {250, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(a.gain(c.distance), c.gain, 0.001f) << c.distance;
}

TEST(SoundVolumeRules, DistanceAtOrBelowTheMinimumGivesFullGainNotNaN)
{
    SoundAttenuation a;
    a.minDistance = 10.0f;
    for (float d : {0.0f, 5.0f, 10.0f}) {
        EXPECT_FALSE(std::isnan(a.gain(d)));
        EXPECT_EQ(a.gain(d), 1.0f) << d;
    }
}

IniFile configFrom(const std::string& text)
{
    IniFile config;
    MemoryStream stream;
    stream.write(text.data(), int32_t(text.size()));
    // Writing leaves the position at the end, so without the rewind the parser would find nothing
    // to read.
    stream.setPosition(0);
    config.parse(stream, false);
    return config;
}

TEST(SoundVolumeRules, AttenuationKeysAreReadAndABackwardRangeIsRefused)
{
    test::LogCapture log;
    IniFile config = configFrom("[sound]\natten_min_sound_distance = 5\natten_max_sound_distance = 50\n"
                                "atten_min_sound_value = 0.05\natten_max_sound_value = 0.9\n");
    SoundAttenuation a;
    readSoundAttenuation(config, a);
    EXPECT_EQ(a.minDistance, 5.0f);
    EXPECT_EQ(a.maxDistance, 50.0f);
    EXPECT_FLOAT_EQ(a.minValue, 0.05f);
    EXPECT_FLOAT_EQ(a.maxValue, 0.9f);

    // Equal distances are refused too, since the maximum must lie strictly above the minimum. The
    // same object is reused to show that the earlier 5 and 50 both survive.
    IniFile backward = configFrom("[sound]\natten_min_sound_distance = 60\natten_max_sound_distance = 60\n");
    readSoundAttenuation(backward, a);
    EXPECT_EQ(a.minDistance, 5.0f);
    EXPECT_EQ(a.maxDistance, 50.0f);
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), "Sound attenuation distances ignored: max 60.00 is not above min 60.00");
}

TEST(SoundVolumeRules, VolumesWrittenWithCommentAndTwoDecimalsLockedKeysKept)
{
    IniFile config;
    // This marks the key as locked, so the music volume of 0.2 must not overwrite its 0.9.
    config.category("sound").variable("music").assignFromFile("0.9", true);
    SoundVolumes volumes;
    volumes.effect.userVolume = 0.333f;
    // The script gain must not leak into the file: effect is written as 0.33, from 0.333 alone.
    volumes.effect.scriptGain = 0.1f;
    volumes.music.userVolume = 0.2f;
    writeSoundVolumes(config, volumes, "sound");
    IniCategory& sound = config.category("sound");
    EXPECT_NE(sound.comment().find("Set sound channels volumes in range 0..1"), std::string::npos);
    EXPECT_EQ(sound.variable("master").value(), "0.80");
    EXPECT_EQ(sound.variable("effect").value(), "0.33");
    EXPECT_EQ(sound.variable("voice").value(), "0.70");
    EXPECT_EQ(sound.variable("ambient").value(), "0.60");
    EXPECT_EQ(sound.variable("music").value(), "0.9");
    EXPECT_TRUE(config.savePending);

    SoundVolumes read;
    // Differs from the default 0.7, so a reader that reset missing keys to defaults would be
    // caught.
    read.voice.userVolume = 0.25f;
    IniFile partial = configFrom("[sound]\neffect = 0.5\nmusic = 0.1\n");
    readSoundVolumes(partial, read, "sound");
    EXPECT_FLOAT_EQ(read.effect.userVolume, 0.5f);
    EXPECT_FLOAT_EQ(read.music.userVolume, 0.1f);
    EXPECT_FLOAT_EQ(read.voice.userVolume, 0.25f); // missing key keeps its value
    EXPECT_FLOAT_EQ(read.master.userVolume, 0.8f);
}

} // namespace
} // namespace qm
