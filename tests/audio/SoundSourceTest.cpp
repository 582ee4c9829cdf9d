/*
 * Checks how a requested name becomes a sound source and how long that source, its sounds, threads
 * and buffers live. A name may pass through a random variant or an alias before the packages find
 * or create the source for the channel. Sounds register themselves with their source as instances,
 * and threads hold the playing buffers; both keep a source from being released. Tests move world
 * time with cycles(), each worth 50 ms.
 */
#include "AudioFixture.h"

#include "audio/Sound.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "core/time/FrameTimeStep.h"
#include "script/ScriptVariable.h"

#include <cstdlib>
#include <map>

namespace qm::test {
namespace {

class SoundSources : public AudioFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start());
        short_ = makeOgg("--seconds 0.5");
    }

    // attach() takes a whole set of services, so the current set is copied, changed and attached
    // again. The scene name is captured by value because the parameter is gone when the lambda
    // runs.
    void useGlobals(const std::string& scene)
    {
        SoundServices s = system->services();
        s.globals = [this] { return &globals_; };
        s.sceneName = [scene] { return scene; };
        system->attach(std::move(s));
    }
    // The path is relative to the root variable, so it leaves out the leading globals that the log
    // messages show.
    void setGlobal(const std::string& path, const std::string& text) { globals_.createPath(path)->setString(text); }

    std::vector<uint8_t> short_;
    ScriptVariable globals_{"globals"};
};

TEST_F(SoundSources, RandomVariantPicksEachFileAboutEqually)
{
    for (const char* name : {"door01", "door02", "door03"})
        files->add("effect", name, short_);
    std::srand(7);
    std::map<std::string, int> picked;
    for (int i = 0; i < 600; ++i)
        ++picked[system->packages().findOrCreateSource(SOUND_CHANNEL_EFFECT, "door##")->name()];
    // With 600 draws over three files the mean is 200 and the standard deviation about 11.5, so a
    // margin of 60 is more than five deviations wide.
    ASSERT_EQ(picked.size(), 3u);
    for (const auto& [name, count] : picked)
        EXPECT_NEAR(count, 200, 60) << name;
    EXPECT_EQ(system->packages().sources(SOUND_CHANNEL_EFFECT).size(), 3u);

    // The voice channel has no matching file, so the marks are dropped and door remains. A name
    // made of the mark alone is kept as it is.
    EXPECT_STREQ(system->packages().findOrCreateSource(SOUND_CHANNEL_VOICE, "door##")->name(), "door");
    EXPECT_STREQ(system->packages().findOrCreateSource(SOUND_CHANNEL_EFFECT, "#")->name(), "#");
}

TEST_F(SoundSources, SourcesAreSortedByteWiseAndFoundAgain)
{
    SoundPackages& p = system->packages();
    SoundSource* b = p.findOrCreateSource(SOUND_CHANNEL_AMBIENT, "b");
    p.findOrCreateSource(SOUND_CHANNEL_AMBIENT, "B");
    p.findOrCreateSource(SOUND_CHANNEL_AMBIENT, "a");
    // The same pointer comes back although B and a were sorted in before b, so inserting sources
    // must not move existing ones.
    EXPECT_EQ(p.findOrCreateSource(SOUND_CHANNEL_AMBIENT, "b"), b);
    const auto& list = p.sources(SOUND_CHANNEL_AMBIENT);
    ASSERT_EQ(list.size(), 3u);
    // Byte order puts B (0x42) before a (0x61); a comparison that ignores case would give a
    // different list.
    EXPECT_STREQ(list[0]->name(), "B");
    EXPECT_STREQ(list[1]->name(), "a");
    EXPECT_STREQ(list[2]->name(), "b");
    EXPECT_EQ(p.findOrCreateSource(4, "b"), nullptr);
    EXPECT_EQ(p.findOrCreateSource(SOUND_CHANNEL_MASTER, "b"), nullptr);
}

TEST_F(SoundSources, AliasesOfTheSceneComeBeforeSharedOnes)
{
    files->add("voice", "hello_scene", short_);
    files->add("voice", "hello_shared", short_);
    useGlobals("harbour");
    setGlobal("sounds.alias.alias_harbour.greet", "hello_scene");
    setGlobal("sounds.alias.alias_shared.greet", "hello_shared");
    setGlobal("sounds.alias.alias_shared.wave", "hello_shared");
    setGlobal("sounds.alias.alias_shared.silent", "");

    SoundSource* greet = system->packages().findOrCreateSource(SOUND_CHANNEL_VOICE, "greet");
    EXPECT_STREQ(greet->name(), "hello_scene");
    EXPECT_STREQ(greet->alias(), "sounds.alias.alias_harbour.greet");
    SoundSource* wave = system->packages().findOrCreateSource(SOUND_CHANNEL_VOICE, "wave");
    EXPECT_STREQ(wave->name(), "hello_shared");
    EXPECT_STREQ(wave->alias(), "sounds.alias.alias_shared.wave");
    // Sources are kept by resolved file name, not by the name asked for. The direct request
    // therefore meets the source that the alias wave made.
    EXPECT_EQ(system->packages().findOrCreateSource(SOUND_CHANNEL_VOICE, "hello_shared"), wave);
    SoundSource* silent = system->packages().findOrCreateSource(SOUND_CHANNEL_VOICE, "silent");
    EXPECT_STREQ(silent->name(), "silent");
    EXPECT_STREQ(silent->alias(), "direct");
}

TEST_F(SoundSources, AliasWithoutGlobalsIsLoggedAndTheNameKept)
{
    useGlobals("harbour");
    // The second attach replaces the globals alone. The scene name harbour stays, so both the
    // scene path and the shared path are looked up and logged.
    SoundServices s = system->services();
    s.globals = [] { return static_cast<ScriptVariable*>(nullptr); };
    system->attach(std::move(s));
    EXPECT_STREQ(system->packages().findOrCreateSource(SOUND_CHANNEL_EFFECT, "bell")->name(), "bell");
    EXPECT_TRUE(logged("\n\nCan't find script variable [globals.sounds.alias.alias_harbour.bell]"));
    EXPECT_TRUE(logged("\n\nCan't find script variable [globals.sounds.alias.alias_shared.bell]"));
}

TEST_F(SoundSources, SoundsAreMadeOnlyForFilesOfTheChannelAndLoopOnMusic)
{
    files->add("music", "theme", short_);
    SoundSource& missing = source(SOUND_CHANNEL_EFFECT, "theme");
    // The source itself exists without a file on its channel; it is createSound that looks for the
    // file and returns null.
    EXPECT_EQ(missing.createSound(0, "menu", true), nullptr);
    EXPECT_TRUE(logged("Sound resource [theme] NOT found: Fail create sounds object [menu]"));
    SoundSource& theme = source(SOUND_CHANNEL_MUSIC, "theme");
    auto sound = theme.createSound(0, "menu", true);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->has(Sound::kLoop));
    EXPECT_EQ(theme.instances().size(), 1u);
    EXPECT_TRUE(logged("PUSH sound [menu] in [theme]"));
    // createSound has already pushed the sound, so a second push is refused. Destroying the sound
    // takes it out of the instances again.
    EXPECT_FALSE(theme.pushSound(sound.get()));
    EXPECT_TRUE(logged("Can't push sound [menu] in [theme] from alias [direct]: Already pushed"));
    sound.reset();
    EXPECT_TRUE(theme.instances().empty());
}

TEST_F(SoundSources, IdleSourceClosesAfterThirtySecondsOfWorldTimeAndReopens)
{
    files->add("ambient", "birds", short_);
    SoundSource& birds = source(SOUND_CHANNEL_AMBIENT, "birds");
    auto sound = birds.createSound(0, "birds", true);
    SoundThread* voice = birds.createThread(false, 0.0);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(birds.isOpen());
    cycles(100); // 5 s with an instance
    EXPECT_FLOAT_EQ(birds.lastUse(), 5.0f);
    ASSERT_TRUE(birds.releaseThread(voice));
    sound.reset();
    cycles(599); // 29.95 s more: not beyond the time-out yet
    EXPECT_TRUE(birds.isOpen());
    // Last use stays at 5.0 s once the sound is gone. 599 cycles reach 29.95 s of idling, and two
    // more make 30.05 s, clear of rounding at exactly 30 s.
    cycles(2);
    EXPECT_FALSE(birds.isOpen());
    ASSERT_NE(birds.createThread(false, 0.0), nullptr);
    EXPECT_TRUE(birds.isOpen());
}

TEST_F(SoundSources, ReleaseIsRefusedWhileThreadsOrInstancesRemain)
{
    files->add("effect", "bell", short_);
    SoundSource& bell = source(SOUND_CHANNEL_EFFECT, "bell");
    auto sound = bell.createSound(0, "bell", true);
    SoundThread* voice = bell.createThread(false, 0.0);
    // Threads are checked before instances, which is why the first refusal names threads although
    // a sound remains too. releaseAll() keeps a source that refuses and reports false.
    EXPECT_FALSE(bell.release());
    EXPECT_TRUE(logged(" Not all sounds threads released. Cant release sound [bell] from alias [direct]"));
    bell.releaseThread(voice);
    EXPECT_FALSE(bell.release());
    EXPECT_TRUE(logged(" Not all sounds instances released. Cant release sound [bell] from alias [direct]"));
    EXPECT_FALSE(system->packages().releaseAll());
    EXPECT_TRUE(logged("Not all sounds released from sound package effect"));
    EXPECT_EQ(system->packages().sources(SOUND_CHANNEL_EFFECT).size(), 1u);
    sound.reset();
    EXPECT_TRUE(system->packages().releaseAll());
    EXPECT_TRUE(system->packages().sources(SOUND_CHANNEL_EFFECT).empty());
}

TEST_F(SoundSources, ThreadsMadeBetweenLoadingPassesGetTheirBuffersAfterwards)
{
    files->add("effect", "steps", short_);
    files->add("effect", "unused", short_);
    SoundSource& unused = source(SOUND_CHANNEL_EFFECT, "unused");
    SoundThread* old = unused.createThread(false, 0.0);
    ASSERT_NE(old, nullptr);
    std::vector<std::pair<int32_t, float>> progress;
    auto report = [&progress](int32_t stage, float fraction) { progress.emplace_back(stage, fraction); };
    // Frees the buffers of sources without instances and turns off allocation on creation, so a
    // thread made from here until allocateUsedBuffers() has no buffer and cannot play.
    system->packages().releaseUnusedBuffers(report);
    EXPECT_FALSE(old->buffer().allocated());
    EXPECT_FALSE(system->packages().allocateOnCreate());

    SoundSource& steps = source(SOUND_CHANNEL_EFFECT, "steps");
    auto sound = steps.createSound(0, "steps", true);
    SoundThread* voice = steps.createThread(false, 0.0);
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->buffer().allocated());
    EXPECT_FALSE(voice->buffer().play(false));
    EXPECT_TRUE(logged("Can't play sound buffer [steps]: allocate first"));

    ASSERT_TRUE(steps.isOpen()); // an open source: its thread still gets a buffer
    EXPECT_TRUE(system->packages().allocateUsedBuffers(report));
    EXPECT_TRUE(voice->buffer().allocated());
    EXPECT_TRUE(system->packages().allocateOnCreate());
    EXPECT_FALSE(old->buffer().allocated()); // no instances: left alone
    EXPECT_FALSE(logged("Sound buffer [steps] already allocated: Can't allocate"));
    // Each pass reports its own stage number, first with fraction 0 and then with 1, and nothing
    // in between here.
    const std::vector<std::pair<int32_t, float>> expected = {{6, 0.0f}, {6, 1.0f}, {12, 0.0f}, {12, 1.0f}};
    EXPECT_EQ(progress, expected);
    EXPECT_TRUE(voice->buffer().play(false));
    steps.releaseThread(voice);
    unused.releaseThread(old);
}

} // namespace
} // namespace qm::test
