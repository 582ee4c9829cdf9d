/*
 * Runs Lua chunks against the sound classes registered for scripts and reads the outcome back from
 * Lua globals, the log and the sound system. The fixture serves generated Ogg files from memory
 * and mixes into a memory output with the streaming thread turned off, so playback advances
 * through frame(). Scene sounds go through a command object installed by withScene(), while global
 * sounds live in the system. Class registration has to be set before the host starts and loads the
 * handlers.
 */
#include "AudioFixture.h"
#include "ScriptFixture.h"

#include "audio/SceneSoundCommands.h"
#include "audio/ScriptSoundManager.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "audio/SoundPackages.h"
#include "audio/SoundScriptBinding.h"
#include "audio/SoundSource.h"
#include "core/time/FrameTimeStep.h"
#include "platform/sound/memory/MemoryOutput.h"
#include "script/ScriptReleaseQueue.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace qm::test {

namespace {

// A scene of the test: its sounds, kept by channel, through the engine's command interface.
class TestSceneCommands final : public SceneSoundCommands {
public:
    explicit TestSceneCommands(SoundSystem& system) : system_(system) {}
    // The sounds are released while system_ still exists, which TearDown arranges by removing this
    // object before the shutdown.
    ~TestSceneCommands() override
    {
        for (auto& sound : sounds_)
            sound->release();
    }

    // Returns null when there is no source for the channel or the source refuses the sound. The
    // raw pointer stays good while the vector grows, because the vector holds owning pointers; it
    // ends with deleteSceneSound or the destructor.
    Sound* createSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags) override
    {
        SoundSource* source = system_.packages().findOrCreateSource(channel, soundName);
        auto sound = source ? source->createSound(flags, name, true) : nullptr;
        if (!sound)
            return nullptr;
        sounds_.push_back(std::move(sound));
        return sounds_.back().get();
    }
    bool deleteSceneSound(int32_t channel, const char* name) override
    {
        // Channel and name together identify a sound. Creation does not check for duplicates, so
        // the earliest match is the one deleted.
        auto at = std::find_if(sounds_.begin(), sounds_.end(), [&](auto& s) {
            return s->creationParameter() == uint32_t(channel) && std::strcmp(s->displayName(), name) == 0;
        });
        if (at == sounds_.end())
            return false;
        (*at)->release();
        sounds_.erase(at);
        return true;
    }
    Sound* findSceneSound(const char* name, int32_t channel) override
    {
        for (auto& s : sounds_)
            if (s->creationParameter() == uint32_t(channel) && std::strcmp(s->displayName(), name) == 0)
                return s.get();
        return nullptr;
    }

private:
    SoundSystem& system_;
    std::vector<std::unique_ptr<Sound>> sounds_;
};

constexpr const char* kHandlers = R"(
function system_reset() end
plays = 0
stops = 0
function onPlayCount(sound) plays = plays + 1 end
function onStopCount(sound) stops = stops + 1 end
)";

class SoundScriptApi : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        files->add("effect", "beep", makeOgg("--seconds 0.5 --amplitude 0.5"));
        files->add("effect", "long", makeOgg("--seconds 10 --amplitude 0.5"));
        SoundServices services;
        // The system takes ownership of the output, and the fixture keeps a raw pointer so that
        // frame() can step it.
        services.createOutput = [this] {
            auto memory = std::make_unique<sound::MemoryOutput>();
            output = memory.get();
            return std::unique_ptr<sound::Output>(std::move(memory));
        };
        services.files = files;
        services.streamingThread = false;
        services.scriptHost = &host;
        system.attach(std::move(services));
        ASSERT_TRUE(system.start());
        host.registrations().set(ScriptRegistrations::kSound,
                                 [this](lua_State* L) { registerSoundScriptClasses(L, system.scriptManager()); });
        ASSERT_TRUE(start({{"handlers", kHandlers}})) << ::testing::PrintToString(logTexts());
    }

    // Scene commands go first because their destructor releases sounds made by this system. The
    // system shuts down next, while the script host its services point to still exists.
    void TearDown() override
    {
        system.scriptManager().setSceneCommands(nullptr);
        system.shutdown();
        ScriptFixture::TearDown();
    }

    void withScene() { system.scriptManager().setSceneCommands(std::make_unique<TestSceneCommands>(system)); }

    // Steps the output and the world clock by the same amount, then updates the packages before
    // the system. At the default 50 ms, 30 calls make 1.5 s, enough for the 0.5 s beep to end but
    // not for the 10 s sound.
    void frame(uint32_t ms = 50)
    {
        output->stepMilliseconds(ms);
        worldTime += ms / 1000.0;
        FrameTimeStep step;
        step.world.time = worldTime;
        step.world.step = ms / 1000.0;
        system.packages().update(step);
        system.update(step);
    }

    void run(const std::string& chunk) { ASSERT_TRUE(exec(chunk)) << lastError; }

    std::shared_ptr<MemorySoundFiles> files = std::make_shared<MemorySoundFiles>();
    sound::MemoryOutput* output = nullptr;
    SoundSystem system;
    double worldTime = 0.0;
};

TEST_F(SoundScriptApi, ClassesAndChannelConstants)
{
    run("m = soundManager:classof()\n"
        "c = SoundManager.Effect .. SoundManager.Voice .. SoundManager.Ambient .. SoundManager.Music .. "
        "SoundManager.Master\n"
        "s = soundManager:gCreate(SoundManager.Effect, 'one', 'beep')\n"
        "k = s:classof()\n"
        "b = s.blend:classof()\n"
        "n = s:name()\n");
    EXPECT_EQ(global("m"), "SoundManager");
    EXPECT_EQ(global("c"), "01235");
    EXPECT_EQ(global("k"), "Sound");
    EXPECT_EQ(global("b"), "Blender");
    EXPECT_EQ(global("n"), "one");
}

TEST_F(SoundScriptApi, ChannelVolumes)
{
    // Channel 4 is refused with a log line and reads back as 0. Volumes are percentages that
    // become gains, so 20 on Master gives 0.2.
    run("soundManager:set_volume(4, 10)\n"
        "soundManager:set_volume(SoundManager.Music, 50)\n"
        "soundManager:set_volume(SoundManager.Master, 20)\n"
        "v = soundManager:get_volume(SoundManager.Music)\n"
        "w = soundManager:get_volume(4)\n");
    EXPECT_TRUE(logged("Use valid sound channel"));
    EXPECT_EQ(global("v"), "50");
    EXPECT_EQ(global("w"), "0");
    EXPECT_FLOAT_EQ(system.volumes().master.scriptGain, 0.2f);
    EXPECT_FLOAT_EQ(system.volumes().effect.scriptGain, 1.0f);
}

TEST_F(SoundScriptApi, GlobalPlayNameIsFreeAgainOnceTheFirstEnds)
{
    // While the first hit exists, a second gPlay with the same channel and name returns nil. After
    // the 1.5 s stepped below, the 0.5 s sound is over and the name is free without a gDelete.
    run("a = soundManager:gPlay(0, 'hit', 'beep')\n"
        "b = soundManager:gPlay(0, 'hit', 'beep')\n"
        "first = a ~= nil\n"
        "second = b == nil\n");
    EXPECT_EQ(global("first"), "true");
    EXPECT_EQ(global("second"), "true");
    EXPECT_TRUE(logged("Global sound [hit] already exist"));
    for (int i = 0; i < 30; ++i)
        frame();
    run("gone = not soundManager:gTest(0, 'hit')\n"
        "again = soundManager:gPlay(0, 'hit', 'beep') ~= nil\n");
    EXPECT_EQ(global("gone"), "true");
    EXPECT_EQ(global("again"), "true");
}

TEST_F(SoundScriptApi, EventsOnPlayEveryTimeOnStopOnlyWhenTheSoundEnds)
{
    // Event 13 is onPlay, as the log message shows, and 14 is onStop. An event keeps its first
    // handler, so the second setEvent returns false. Playing again before the end counts as
    // another play, and an explicit stop() does not run the onStop handler.
    run("s = soundManager:gCreate(0, 'e', 'beep')\n"
        "ok1 = s:setEvent(13, 'onPlayCount')\n"
        "ok2 = s:setEvent(13, 'other')\n"
        "s:setEvent(14, 'onStopCount')\n"
        "h = s:getEvent(13)\n"
        "s:play()\n"
        "s:play()\n"
        "s:stop()\n");
    EXPECT_EQ(global("ok1"), "true");
    EXPECT_EQ(global("ok2"), "false");
    EXPECT_EQ(global("h"), "onPlayCount");
    EXPECT_TRUE(
        logged("Can't set event struct SoundScript::[e].onPlay = [other]: Already assigned to [onPlayCount]"));
    EXPECT_EQ(global("plays"), "2");
    EXPECT_EQ(global("stops"), "0");
    run("s:play()");
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(global("stops"), "1");
}

TEST_F(SoundScriptApi, SceneSoundsNeedANameAndAScene)
{
    // Arguments are checked before the scene: a and b fail on their names, and c, whose arguments
    // are complete, is the one told to create a scene. test() then answers false.
    run("a = soundManager:create(0, '', 'beep')\n"
        "b = soundManager:create(0, 'x')\n"
        "c = soundManager:create(0, 'x', 'beep')\n"
        "t = soundManager:test(0, 'x')\n");
    EXPECT_TRUE(logged("Can't create sound on channel [effect]: sound object name is EMPTY!!!"));
    EXPECT_TRUE(logged("Can't create sound [x] on channel [effect]: ogg resource name is EMPTY!!!"));
    EXPECT_TRUE(logged("Can't create sound [x]: Create scene first"));
    EXPECT_TRUE(logged("Can't search scene sounds: Create scene first"));
    EXPECT_EQ(global("c"), "nil");
    EXPECT_EQ(global("t"), "false");

    withScene();
    run("c = soundManager:create(1, 'x', 'beep')\n"
        "t = soundManager:test(0, 'x')\n"
        "d = soundManager:create(0, 'x', 'beep') ~= nil\n"
        "t2 = soundManager:test(0, 'x')\n"
        "g = soundManager:get(0, 'y')\n"
        "del = soundManager:delete(0, 'x')\n"
        "t3 = soundManager:test(0, 'x')\n");
    EXPECT_EQ(global("c"), "nil"); // no voice file of that name
    EXPECT_EQ(global("t"), "false");
    EXPECT_EQ(global("d"), "true");
    EXPECT_EQ(global("t2"), "true");
    EXPECT_TRUE(logged("Can't get sound with name [y]: Not Found"));
    EXPECT_EQ(global("del"), "true");
    EXPECT_EQ(global("t3"), "false");
}

TEST_F(SoundScriptApi, BlendDrivesAFadeThatStartsTheSound)
{
    // The blender gets a delay of 0.2 s and a rise of 0.5 s; the script never calls play() itself.
    run("s = soundManager:gCreate(0, 'amb', 'long')\n"
        "s.blend:start(0.2, 0.5)\n"
        "r = s.blend:run()\n");
    EXPECT_EQ(global("r"), "true");
    Sound* sound = system.globalSounds(SOUND_CHANNEL_EFFECT)[0].get();
    frame();
    EXPECT_FALSE(sound->isPlaying());
    // Five frames make 0.25 s, which is 0.05 s into the rise, and 0.05 / 0.5 is a tenth, hence
    // volume 10. The rise ends at 0.7 s, well before the 1.75 s reached below.
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_TRUE(sound->isPlaying());
    // It starts at the envelope's level, then follows it up.
    EXPECT_NEAR(sound->volume(), 10.0f, 0.01f);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_FLOAT_EQ(sound->volume(), 100.0f);
}

TEST_F(SoundScriptApi, DeletedSoundIsRefusedNeverTouched)
{
    // The Lua objects outlive the sound. play(), the blender's run() and name() each log one line
    // and return nil or false, which makes the three lines counted below.
    run("s = soundManager:gCreate(0, 'temp', 'beep')\n"
        "b = s.blend\n"
        "d = soundManager:gDelete(0, 'temp')\n"
        "p = s:play()\n"
        "r = b:run()\n"
        "n = s:name()\n");
    EXPECT_EQ(global("d"), "true");
    EXPECT_EQ(global("p"), "nil");
    EXPECT_EQ(global("r"), "false");
    EXPECT_EQ(global("n"), "nil");
    EXPECT_EQ(loggedCount("Sound: object was released"), 3u);
}

TEST_F(SoundScriptApi, HandlerCannotDeleteItsOwnSound)
{
    // gDelete is called from inside play(), while the sound's own handler is running, so it
    // returns false and the sound stays listed.
    run("function onPlaySelf(s) deleted = soundManager:gDelete(0, 'self') end\n"
        "s = soundManager:gCreate(0, 'self', 'beep')\n"
        "s:setEvent(13, 'onPlaySelf')\n"
        "s:play()\n");
    EXPECT_EQ(global("deleted"), "false");
    EXPECT_TRUE(logged("Global Sound [self] try to delete self from our event handler"));
    EXPECT_TRUE(system.findGlobalSound(0, "self") >= 0);
}

// Deleting every global sound, as exit and a game load do, runs the sounds' "onStop"
// handlers; what a handler deletes, the walk meets only by its retired handle.
class GlobalSoundsDeletedByHandlers : public SoundScriptApi {
protected:
    void SetUp() override
    {
        SoundScriptApi::SetUp();
        // "unloadAll()": what a game load started by a script does to the global sounds.
        lua_pushlightuserdata(host.state(), &system);
        // A Lua C function is a plain pointer, so the lambda cannot capture the system. The light
        // userdata pushed before becomes upvalue 1 of the closure and carries the pointer.
        lua_pushcclosure(
            host.state(),
            [](lua_State* L) {
                static_cast<SoundSystem*>(lua_touserdata(L, lua_upvalueindex(1)))->deleteGlobalSounds();
                return 0;
            },
            1);
        lua_setglobal(host.state(), "unloadAll");
        // Both handlers append the name of their sound to stopped, so the final string records
        // which handlers ran and in what order.
        run("function deleteB(s) stopped = (stopped or '') .. s:name(); soundManager:gDelete(0, 'b') end\n"
            "function unload(s) stopped = (stopped or '') .. s:name(); unloadAll() end\n"
            "a = soundManager:gCreate(0, 'a', 'long'); b = soundManager:gCreate(0, 'b', 'long')\n"
            "c = soundManager:gCreate(0, 'c', 'long')");
    }
};

TEST_F(GlobalSoundsDeletedByHandlers, AnOnStopThatDeletesAnotherSound)
{
    // Only a has a handler. It deletes b in the middle of the walk, which has to pass over b and
    // still remove c.
    run("a:setEvent(14, 'deleteB'); a:play(); b:play(); c:play()");
    ASSERT_TRUE(system.deleteGlobalSounds());
    EXPECT_EQ(global("stopped"), "a");
    EXPECT_TRUE(system.globalSounds(SOUND_CHANNEL_EFFECT).empty());
    EXPECT_EQ(ScriptReleaseQueue::pending(), 0u);
    run("n = tostring(b:name())");
    EXPECT_EQ(global("n"), "nil");
}

// The sound whose handler runs is deleted under it: it stays in memory until the handler
// is over and is touched no more.
TEST_F(GlobalSoundsDeletedByHandlers, AnOnStopThatDeletesEverySoundItsOwnIncluded)
{
    // The handler of a starts a second walk inside the first, and that one reaches b, whose
    // handler runs in turn. The result ab shows that neither handler ran twice, though both walks
    // cover the same list.
    run("a:setEvent(14, 'unload'); b:setEvent(14, 'deleteB'); a:play(); b:play(); c:play()");
    ASSERT_TRUE(system.deleteGlobalSounds());
    EXPECT_EQ(global("stopped"), "ab");
    EXPECT_TRUE(system.globalSounds(SOUND_CHANNEL_EFFECT).empty());
    EXPECT_EQ(ScriptReleaseQueue::pending(), 0u);
    run("n = tostring(a:name()) .. tostring(c:name())");
    EXPECT_EQ(global("n"), "nilnil");
}

} // namespace

} // namespace qm::test
