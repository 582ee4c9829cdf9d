/*
 * Checks how a scene owns its sounds: creating, finding and deleting them by channel and name,
 * dropping and rebuilding their buffers when the scene is popped and pushed, and removing
 * autorelease sounds once they end. The fixture puts two generated clips in the sound files,
 * starts the system and makes its own scene the current one. Tests then act through the scene or
 * the Sound pointers it returns, and read results back from the repository, the log or the
 * output's transcript. Tests that need time to pass call frame(), which steps the audio first and
 * the scene second.
 */
#include "AudioFixture.h"

#include "audio/Sound.h"
#include "audio/SoundSource.h"
#include "audio/SoundChannel.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"
#include "platform/sound/memory/MemoryOutput.h"
#include "scene/Scene.h"

namespace qm::test {

namespace {

class SceneSounds : public AudioFixture {
protected:
    void SetUp() override
    {
        files->add("effect", "beep", makeOgg("--seconds 0.5"));
        files->add("ambient", "wind", makeOgg("--seconds 5"));
        ASSERT_TRUE(start());
        system->setScene(&scene);
    }
    void TearDown() override
    {
        // The system lets go of the scene before its contents are released, so it is not left
        // holding a scene that is being emptied.
        system->setScene(nullptr);
        scene.release();
    }

    void frame(uint32_t ms = 50)
    {
        cycle(ms);
        FrameTimeStep step;
        step.world.time = worldTime;
        // The scene's step is in seconds: the default 50 ms becomes 0.05.
        step.world.step = ms / 1000.0;
        scene.subStepUpdate(step, 0);
        scene.subStepLateUpdate(step, 0);
    }

    Scene scene{"yard"};
};

TEST_F(SceneSounds, SoundsAreListedByChannelFoundByNameAndDeleted)
{
    Sound* wind = scene.createSound(system->packages(), SOUND_CHANNEL_AMBIENT, "wind1", "wind", 0);
    ASSERT_NE(wind, nullptr);
    EXPECT_GT(wind->id(), 0); // scene sounds live in the repository
    EXPECT_TRUE(wind->has(Sound::kPushed));
    EXPECT_EQ(scene.findSound("wind1", SOUND_CHANNEL_AMBIENT), wind);
    EXPECT_EQ(scene.findSound("wind1", SOUND_CHANNEL_EFFECT), nullptr);
    EXPECT_EQ(scene.createSound(system->packages(), SOUND_CHANNEL_EFFECT, "x", "nothing", 0), nullptr);
    // The id is copied now because wind dangles once deleteSound succeeds; the repository lookup
    // below must not touch the pointer.
    const int32_t id = wind->id();
    EXPECT_TRUE(scene.deleteSound(SOUND_CHANNEL_AMBIENT, "wind1"));
    EXPECT_EQ(ObjectRepository::current().find(id), nullptr);
    EXPECT_FALSE(scene.deleteSound(SOUND_CHANNEL_AMBIENT, "wind1"));
}

TEST_F(SceneSounds, NamelessSoundsAreAlwaysAcceptedAndNamedOnesAreUnique)
{
    Sound* first = scene.createSound(system->packages(), SOUND_CHANNEL_EFFECT, nullptr, "beep", 0);
    Sound* second = scene.createSound(system->packages(), SOUND_CHANNEL_EFFECT, nullptr, "beep", 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->displayName(), "auto-sound-id");
    ASSERT_NE(scene.createSound(system->packages(), SOUND_CHANNEL_EFFECT, "shot", "beep", 0), nullptr);
    EXPECT_EQ(scene.createSound(system->packages(), SOUND_CHANNEL_EFFECT, "shot", "beep", 0), nullptr);
    EXPECT_TRUE(logged("Scene sound [shot] already exist in scene [yard]"));
    // Two nameless sounds plus the first "shot" make three; the refused duplicate adds nothing.
    EXPECT_EQ(scene.sounds(SOUND_CHANNEL_EFFECT).size(), 3u);
}

TEST_F(SceneSounds, PoppingTheSceneFreesItsSoundsBuffersAndPushingBringsThemBack)
{
    Sound* wind = scene.createSound(system->packages(), SOUND_CHANNEL_AMBIENT, "wind1", "wind", 0);
    ASSERT_TRUE(wind->play(false));
    // Pop takes away the thread and the source's instances but leaves the Sound object itself, so
    // the same pointer is used again after push, which makes one instance anew.
    ASSERT_TRUE(scene.pop());
    EXPECT_FALSE(wind->has(Sound::kPushed));
    EXPECT_EQ(wind->thread(), nullptr);
    EXPECT_TRUE(wind->source().instances().empty());
    ASSERT_TRUE(scene.push());
    EXPECT_TRUE(wind->has(Sound::kPushed));
    EXPECT_EQ(wind->source().instances().size(), 1u);
}

TEST_F(SceneSounds, AutoreleaseSoundIsDeletedByTheSceneOnceItEnds)
{
    Sound* shot = scene.createSound(system->packages(), SOUND_CHANNEL_EFFECT, "shot", "beep", 0);
    ASSERT_TRUE(shot->play(true));
    // The clip lasts 0.5 s and 30 frames of 50 ms cover 1.5 s, so the bound only stops a sound
    // that never ends from hanging the test.
    for (int i = 0; i < 30 && !scene.sounds(SOUND_CHANNEL_EFFECT).empty(); ++i)
        frame();
    EXPECT_TRUE(scene.sounds(SOUND_CHANNEL_EFFECT).empty());
}

TEST_F(SceneSounds, VolumeChangesReachPlayingSceneSounds)
{
    Sound* wind = scene.createSound(system->packages(), SOUND_CHANNEL_AMBIENT, "wind1", "wind", 0);
    ASSERT_TRUE(wind->play(false));
    // Starting the sound may itself have set a volume, so the transcript is emptied to count only
    // what applyVolumes sends.
    output->clearTranscript();
    system->volumes().ambient.scriptGain = 0.5f;
    EXPECT_TRUE(system->applyVolumes(false));
    EXPECT_EQ(countTranscript("setVolume"), 1u);
    output->clearTranscript();
    EXPECT_TRUE(system->applyVolumes(true)); // skip: nothing is re-applied
    EXPECT_EQ(countTranscript("setVolume"), 0u);
}

TEST_F(SceneSounds, TeleportNeedsASceneAndAWaypoint)
{
    Sound* wind = scene.createSound(system->packages(), SOUND_CHANNEL_AMBIENT, "wind1", "wind", 0);
    EXPECT_FALSE(wind->teleportToWaypoint("gate"));
    EXPECT_TRUE(logged("Required waypoint with name [gate] to execute TELEPORT for Sound object [wind1]"));
    // With a scene set, the call fails on the unknown waypoint; without one it fails earlier, with
    // a different message.
    system->setScene(nullptr);
    EXPECT_FALSE(wind->teleportToWaypoint("gate"));
    EXPECT_TRUE(logged("Can't search waypoints: Create scene first"));
}

} // namespace

} // namespace qm::test
