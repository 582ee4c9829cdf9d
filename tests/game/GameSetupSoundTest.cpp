// Volumes edited in the options reach a playing sound's buffer at once.
#include "AudioFixture.h"

#include "audio/Sound.h"
#include "audio/SoundAttenuation.h"
#include "audio/SoundChannel.h"
#include "game/GameSetup.h"

namespace qm::test {
namespace {

// Counts the setVolume lines in the audio transcript while one long effect plays; the expected
// level is the channel's volume times the master's, in decibels. The transcript keeps its earlier
// lines, so the counts are running totals.
class GameSetupSound : public AudioFixture {
protected:
    void SetUp() override
    {
        files->add("effect", "long", makeOgg("--seconds 20 --amplitude 0.5"));
        ASSERT_TRUE(start());
        setup.attachSound(system.get());
        setup.init(true); // no configuration: the defaults, master 0.8 and effect 0.6
    }
    static std::string bufferVolume(float percent) { return "setVolume " + std::to_string(decibelsFromPercent(percent)); }

    GameSetup setup;
};

TEST_F(GameSetupSound, EditedVolumesReachThePlayingSoundAtOnce)
{
    Sound* sound = system->createGlobalSound("beep", SOUND_CHANNEL_EFFECT, "long", 0);
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->play(false));
    cycle(50);
    // 100 * 0.6 * 0.8 is 48 percent; the edit to 0.3 below makes it 24.
    ASSERT_EQ(countTranscript(bufferVolume(100.0f * 0.6f * 0.8f)), 1u);
    setup.edited().volumes.effect.userVolume = 0.3f;
    setup.applySound();
    EXPECT_EQ(countTranscript(bufferVolume(100.0f * 0.3f * 0.8f)), 1u);
    setup.cancel();
    // Two, as the line from the start of playback still counts and cancel adds another.
    EXPECT_EQ(countTranscript(bufferVolume(100.0f * 0.6f * 0.8f)), 2u);
}

} // namespace
} // namespace qm::test
