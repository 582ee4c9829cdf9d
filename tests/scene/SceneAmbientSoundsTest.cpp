#include "AudioFixture.h"

#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "core/time/FrameTimeStep.h"
#include "scene/Scene.h"
#include "scene/SceneContext.h"
#include "script/ScriptVariable.h"

namespace qm::test {

namespace {

// A scene with the engine's ambient services: the globals name the sounds of its zones, the
// sound files hold them. Without a camera the scene keeps the zone the test sets.
class SceneAmbientSounds : public AudioFixture {
protected:
    void SetUp() override
    {
        files->add("ambient", "wind", makeOgg("--seconds 5"));
        files->add("music", "theme", makeOgg("--seconds 5"));
        ASSERT_TRUE(start());
        context.cameraMode = [this] { return mode; };
        context.cameraCommandsPlaying = [] { return false; };
        context.scriptGlobals = [this] { return &globals; };
        context.soundPackages = [this] { return &system->packages(); };
        globals.createPath("sounds.ambient.3d.ambient_town.default")->addChild("default", SVT_STRING).setString("wind");
        ScriptVariable& hall =
            globals.createPath("sounds.ambient.3d.ambient_town.hall")->addChild("default", SVT_ARRAY);
        hall.addChild("music:theme", SVT_STRING);
        hall.addChild("wind", SVT_STRING);
        hall.addChild("enabled>wind", SVT_BOOLEAN).setBoolean(false);
        system->setScene(&scene);
    }
    void TearDown() override
    {
        system->setScene(nullptr);
        scene.release();
    }

    void frame(uint32_t ms = 50)
    {
        cycle(ms);
        FrameTimeStep step;
        step.world.time = worldTime;
        step.world.step = ms / 1000.0;
        step.game = step.world;
        scene.subStepUpdate(step, 0);
        scene.subStepLateUpdate(step, 0);
    }
    Sound* ambient(int32_t channel, const char* name) { return scene.findSound(name, channel); }

    ScriptVariable globals{"globals", SVT_ARRAY};
    int32_t mode = 1;
    SceneContext context;
    Scene scene{"town", nullptr, &context};
};

// The camera in no zone plays the "default" zone; another zone fades it out and its own sounds
// in ("music:" on the music channel, "enabled>" false keeping one silent); still frames
// fade everything out and the scene deletes the sounds once faded.
TEST_F(SceneAmbientSounds, SoundsFollowTheZoneAndFadeOutInStillFrames)
{
    frame();
    EXPECT_EQ(scene.ambientZone(), "default");
    Sound* wind = ambient(SOUND_CHANNEL_AMBIENT, "auto#amb@snd=wind");
    ASSERT_NE(wind, nullptr);
    EXPECT_TRUE(wind->has(Sound::kAutoreleaseAsked));
    EXPECT_TRUE(wind->envelope().active);
    frame();
    EXPECT_EQ(scene.sounds(SOUND_CHANNEL_AMBIENT).size(), 1u); // kept, not made again

    scene.setAmbientZone("hall");
    frame();
    Sound* theme = ambient(SOUND_CHANNEL_MUSIC, "auto#amb@snd=theme");
    ASSERT_NE(theme, nullptr);
    ASSERT_EQ(ambient(SOUND_CHANNEL_AMBIENT, "auto#amb@snd=wind"), wind);
    EXPECT_TRUE(wind->has(Sound::kAutorelease)); // fading out
    for (int i = 0; i < 60 && ambient(SOUND_CHANNEL_AMBIENT, "auto#amb@snd=wind"); ++i)
        frame();
    EXPECT_EQ(ambient(SOUND_CHANNEL_AMBIENT, "auto#amb@snd=wind"), nullptr);
    EXPECT_EQ(ambient(SOUND_CHANNEL_MUSIC, "auto#amb@snd=theme"), theme);

    mode = Scene::kCameraModeStillframe;
    for (int i = 0; i < 60 && ambient(SOUND_CHANNEL_MUSIC, "auto#amb@snd=theme"); ++i)
        frame();
    EXPECT_EQ(ambient(SOUND_CHANNEL_MUSIC, "auto#amb@snd=theme"), nullptr);
}

// A sound that cannot be made empties its variable, so that it is not tried every sub-step;
// the 2d camera mode clears the zone.
TEST_F(SceneAmbientSounds, ABrokenEntryIsTriedOnceAndTheFlatCameraHasNoZone)
{
    ScriptVariable* broken = globals.get("sounds.ambient.3d.ambient_town.default.default");
    broken->setString("nothing");
    frame();
    frame();
    EXPECT_EQ(countLogged("Can't create [ambient] sound [nothing] with name [auto#amb@snd=nothing]"), 1u);
    EXPECT_EQ(broken->type(), SVT_EMPTY);
    EXPECT_TRUE(scene.sounds(SOUND_CHANNEL_AMBIENT).empty());

    mode = Scene::kCameraMode2d;
    frame();
    EXPECT_EQ(scene.ambientZone(), "");
}

} // namespace

} // namespace qm::test
