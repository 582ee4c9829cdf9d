/*
 * Checks the Sound object as scripts and the engine use it: playing, muting, autorelease, fades,
 * positions, saving and restoring. Tests create global sounds through the sound system and move
 * them on with frame(), which advances the output and the world clock before the sounds are
 * updated. A Sound holds a thread with a buffer only while it is audible, so thread() may be null
 * for a sound that still counts as playing. The save tests write a sound to a memory stream and
 * read it into another, checking the byte layout and which flags survive.
 */
#include "AudioFixture.h"

#include "audio/Sound.h"
#include "audio/SoundBuffer.h"
#include "audio/SoundChannel.h"
#include "audio/SoundAttenuation.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/time/FrameTimeStep.h"
#include "platform/sound/memory/MemoryOutput.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>

namespace qm::test {

namespace {

class SoundObjects : public AudioFixture {
protected:
    void SetUp() override
    {
        files->add("effect", "beep", makeOgg("--seconds 1 --amplitude 0.5"));
        files->add("effect", "long", makeOgg("--seconds 20 --amplitude 0.5"));
        files->add("ambient", "wind", makeOgg("--seconds 3 --amplitude 0.5"));
        ASSERT_TRUE(start());
        // Full channel and master volumes: a percent reaches the buffer unchanged.
        SoundVolumes full;
        // With the default gains, 0.6 for effects and 0.8 for the master, a sound set to 50% would
        // reach its buffer at 24%. Only the channels played here are raised.
        full.master.userVolume = full.effect.userVolume = full.ambient.userVolume = 1.0f;
        system->setVolumes(full);
    }

    // Answers null for a name already taken or a sound that is not in the files; a null name makes
    // an unnamed sound. The system owns the result and deletes an autorelease sound when it ends,
    // so the pointer must not be used after that.
    Sound* global(const char* name, const char* sound, uint32_t flags = 0, int32_t channel = SOUND_CHANNEL_EFFECT)
    {
        return system->createGlobalSound(name, channel, sound, flags);
    }

    // One frame of the sound system: the output and the world clock move, the streaming
    // cycle runs, then the global sounds are updated.
    void frame(uint32_t ms = 50)
    {
        cycle(ms);
        FrameTimeStep step;
        // Read after cycle() has moved worldTime; taken earlier, fades and starts would lag one
        // frame behind the output.
        step.world.time = worldTime;
        step.world.step = ms / 1000.0;
        system->update(step);
    }
};

// SoundBuffer refuses a second play, so the Sound has to stop its buffer first; the stop resets
// the counters, which is why the played total is 0 again. The same buffer is kept, so the
// reference taken before the restart stays good.
TEST_F(SoundObjects, PlayingAPlayingSoundRestartsItFromTheBeginning)
{
    Sound* sound = global("click", "long");
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->play(false));
    frame();
    frame();
    SoundBuffer& buffer = sound->thread()->buffer();
    EXPECT_GT(buffer.playedTotal(), 0u);
    ASSERT_TRUE(sound->play(false));
    EXPECT_EQ(buffer.playedTotal(), 0u);
    EXPECT_TRUE(buffer.playing());
}

// In autorelease mode a restart is refused, unlike for a plain sound.
TEST_F(SoundObjects, AutoreleaseSoundRefusesASecondPlayAndIsDeletedOnceItEnds)
{
    Sound* sound = global("shot", "beep");
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->play(true));
    EXPECT_FALSE(sound->play(true));
    EXPECT_TRUE(logged("Can't play sound [shot]: This sound in AUTORELEASE mode"));
    // The one-second tone needs about 20 frames; 40 is only a bound so that a sound that never
    // ends fails the test instead of hanging it. From here on the sound may be deleted, so the
    // test asks by name and leaves the pointer alone.
    for (int i = 0; i < 40 && system->findGlobalSound(SOUND_CHANNEL_EFFECT, "shot") >= 0; ++i)
        frame();
    EXPECT_EQ(system->findGlobalSound(SOUND_CHANNEL_EFFECT, "shot"), -1);
    // The name is free again.
    EXPECT_NE(global("shot", "beep"), nullptr);
}

// Muting gives the thread back but keeps the sound playing in the eyes of the script, with its
// place saved in muteTime. Unmuting takes a new thread and goes on from that place, so the
// buffer's time must not fall below the saved one.
TEST_F(SoundObjects, VolumeZeroMutesAndAVolumeAboveZeroUnmutesWhereItWas)
{
    Sound* sound = global("engine", "long");
    ASSERT_TRUE(sound->play(false));
    frame();
    frame();
    ASSERT_TRUE(sound->setVolume(0.0f));
    EXPECT_TRUE(sound->has(Sound::kMuted));
    EXPECT_EQ(sound->thread(), nullptr);
    EXPECT_TRUE(sound->isPlaying());
    const double saved = sound->muteTime();
    EXPECT_GT(saved, 0.0);
    ASSERT_TRUE(sound->setVolume(50.0f));
    EXPECT_FALSE(sound->has(Sound::kMuted));
    ASSERT_NE(sound->thread(), nullptr);
    EXPECT_TRUE(sound->thread()->buffer().playing());
    EXPECT_GE(sound->thread()->buffer().time, saved);
}

TEST_F(SoundObjects, VolumeOutsideTheRangeIsRefusedAndTheKeptPercentPlays)
{
    SoundVolumes half;
    half.master.userVolume = 0.8f;
    half.effect.userVolume = 0.5f;
    system->setVolumes(half);
    Sound* sound = global("loud", "long");
    // False says that no buffer took the volume, not that the percent was dropped: the play below
    // uses it.
    EXPECT_FALSE(sound->setVolume(40.0f)); // not allocated yet: kept for the play
    output->clearTranscript();
    EXPECT_FALSE(sound->setVolume(300.0f)); // 120 after the gains of 0.8 and 0.5
    EXPECT_TRUE(logged("The sound [loud] volume is invalid (120.000000) expected in range 0..100%: Can't set sound "
                       "volume"));
    EXPECT_EQ(countTranscript("setVolume"), 0u);
    EXPECT_FLOAT_EQ(sound->volume(), 40.0f);
    // The play builds its buffer at the kept percent under the channel and master volumes.
    ASSERT_TRUE(sound->play(false));
    const float gain = system->channelGain(SOUND_CHANNEL_EFFECT);
    // With a gain of 1 the expected transcript line would be the same whether or not the gains
    // were applied, so the test insists on less. Here 40% becomes 16%.
    ASSERT_LT(gain, 1.0f);
    EXPECT_EQ(countTranscript("setVolume " + std::to_string(decibelsFromPercent(40.0f * gain))), 1u);
}

// Moves are measured from the last position accepted, not the last one asked for. After the play
// that is 10.01: 10.04 is 0.03 away and refused, 10.07 is 0.06 away and taken, though it is only
// 0.03 from the refused one. While a change is pending even a step of 0.01 is taken, since it
// still has to be sent.
TEST_F(SoundObjects, SmallMovesAreNotSentAgain)
{
    Sound* sound = global("bird", "beep", SOUND_CREATE_3D);
    EXPECT_TRUE(sound->setPosition({10.0f, 0.0f, 0.0f}));
    sound->apply3D(true); // not connected: the change stays pending
    EXPECT_TRUE(sound->setPosition({10.01f, 0.0f, 0.0f})); // pending: still taken
    ASSERT_TRUE(sound->play(false));
    EXPECT_FALSE(sound->has(Sound::kPositionChanged));
    EXPECT_FALSE(sound->setPosition({10.04f, 0.0f, 0.0f}));
    EXPECT_TRUE(sound->setPosition({10.07f, 0.0f, 0.0f}));
}

// Stopping gives up the thread and its buffer, so the next play builds both again and has only the
// sound's own flag to tell it to ask for a positional buffer.
TEST_F(SoundObjects, ThreeDimensionalSoundStaysThreeDimensionalAfterAStop)
{
    Sound* sound = global("steps", "long", SOUND_CREATE_3D);
    ASSERT_TRUE(sound->play(false));
    EXPECT_TRUE(sound->thread()->buffer().is3D());
    ASSERT_TRUE(sound->stop(false));
    EXPECT_TRUE(sound->has(Sound::k3D));
    ASSERT_TRUE(sound->play(false));
    EXPECT_TRUE(sound->thread()->buffer().is3D());
}

// The gain must be applied to the percent asked for, not to the one already attenuated. If it
// compounded, a gain of 0.4 would take 40 to 16 and then 6.4 over the refreshes.
TEST_F(SoundObjects, RefreshAttenuatesOnlyOnce)
{
    Sound* sound = global("far", "long", SOUND_CREATE_3D);
    sound->setPosition({70.0f, 0.0f, 0.0f});
    ASSERT_TRUE(sound->play(false));
    const float gain = system->distanceGain(70.0f);
    // A gain near 1 would hide repeated attenuation within the tolerance of 0.01.
    ASSERT_LT(gain, 0.5f);
    EXPECT_NEAR(sound->volume(), 100.0f * gain, 0.01f);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(system->applyVolumes(false));
    EXPECT_NEAR(sound->volume(), 100.0f * gain, 0.01f);
}

// The arguments are the length of the fade and its start, in seconds. For a one-second sound
// starting at 2.0 the envelope ends at 1.0 + 2.0 + 0.2 = 3.2.
TEST_F(SoundObjects, FadeInWithAStartEndsTwoTenthsAfterTheSoundsEnd)
{
    Sound* sound = global("late", "beep");
    sound->blendIn(0.5, 2.0);
    BlenderHeader& blend = sound->envelope();
    EXPECT_TRUE(blend.active);
    const double duration = sound->sourceDuration();
    EXPECT_NEAR(duration, 1.0, 0.01);
    EXPECT_NEAR(blend.end, duration + 2.2, 1e-6);
    // Nothing plays before the start; then the envelope starts the sound.
    for (int i = 0; i < 38; ++i)
        frame();
    EXPECT_FALSE(sound->isPlaying());
    // Six more frames reach 2.2 s, past the start and well before the tone's end.
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_TRUE(sound->isPlaying());
}

// A sound never played has no thread, so there is nothing to stop. Once it plays, stop(true)
// succeeds without a script handler and gives up the thread.
TEST_F(SoundObjects, StopFiresNothingWithoutAHandlerAndIsRefusedWhenNotPlaying)
{
    Sound* sound = global("idle", "beep");
    EXPECT_FALSE(sound->stop(true));
    EXPECT_TRUE(logged("The sound [idle] is not allocated (used ogg is [beep]). Can't stop"));
    ASSERT_TRUE(sound->play(false));
    EXPECT_TRUE(sound->stop(true));
    EXPECT_EQ(sound->thread(), nullptr);
}

TEST_F(SoundObjects, GlobalSoundsByNameUnnamedOnesMayRepeat)
{
    EXPECT_NE(global("door", "beep"), nullptr);
    EXPECT_EQ(global("door", "beep"), nullptr);
    EXPECT_TRUE(logged("Global sound [door] already exist"));
    EXPECT_NE(global(nullptr, "beep"), nullptr);
    EXPECT_NE(global(nullptr, "beep"), nullptr);
    // One door and two unnamed sounds: the refused duplicate left nothing in the list.
    EXPECT_EQ(system->globalSounds(SOUND_CHANNEL_EFFECT).size(), 3u);
    EXPECT_EQ(global("none", "missing"), nullptr);
    EXPECT_TRUE(logged("Can't create [effect] global sound [missing] with name [none]"));
    // -1 is what findGlobalSound answers for an unknown name, so a failed lookup passed straight
    // on is reported rather than used as an index.
    EXPECT_FALSE(system->deleteGlobalSoundAt(SOUND_CHANNEL_EFFECT, -1, "ghost"));
    EXPECT_TRUE(logged("Can't find global sound [ghost]: Sound Delete failed"));
    EXPECT_TRUE(system->deleteGlobalSounds());
    EXPECT_TRUE(system->globalSounds(SOUND_CHANNEL_EFFECT).empty());
}

// The stream form: 64-byte 3D record, flags, volume, name, envelope, events.
TEST_F(SoundObjects, SaveFormFieldsAtTheirOffsets)
{
    Sound* sound = global("saved", "long", SOUND_CREATE_3D);
    sound->setPosition({1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(sound->play(false));
    sound->setVolume(40.0f);
    ASSERT_TRUE(sound->script().setEvent(S_EVENT_STOP, "onEnd"));
    MemoryStream stream;
    const int32_t written = sound->writeState(stream);
    // The parts after the 3D record are flags, volume, a length byte with the five letters of the
    // name, the envelope, then 16 event names with two length bytes each, of which one holds the
    // five letters of onEnd.
    ASSERT_EQ(written, 64 + 4 + 4 + 1 + 5 + BlenderHeader::kStreamSize + 16 * 2 + 5);
    const uint8_t* b = stream.data();
    // Put together low byte first, whatever the host's order. The top byte is widened before its
    // shift because it would otherwise be promoted to a signed int and could reach the sign bit.
    auto u32 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24); };
    auto f32 = [&](size_t at) {
        const uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    EXPECT_EQ(u32(0), 64u);
    EXPECT_FLOAT_EQ(f32(4), 1.0f);
    EXPECT_FLOAT_EQ(f32(12), 3.0f);
    EXPECT_EQ(u32(28), 360u);
    EXPECT_FLOAT_EQ(f32(44), 1.0f); // cone orientation z
    EXPECT_FLOAT_EQ(f32(52), 1.0f); // minimum distance
    EXPECT_FLOAT_EQ(f32(56), 1.0e9f);
    EXPECT_EQ(u32(64), sound->flags());
    EXPECT_TRUE(u32(64) & Sound::kConnected);
    EXPECT_FLOAT_EQ(f32(68), 40.0f);
    EXPECT_EQ(b[72], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 73), 5), "saved");

    // Writing left the position at the end, so the stream is rewound. The read must answer the
    // same length as the write, or whatever followed in a save would be read from the wrong place.
    stream.setPosition(0);
    Sound copy(sound->source(), "other", false, false);
    ASSERT_EQ(copy.readState(stream), written);
    EXPECT_STREQ(copy.displayName(), "saved");
    EXPECT_EQ(copy.flags() & Sound::kNotRestored, 0u);
    EXPECT_TRUE(copy.has(Sound::kRestoring | Sound::kPlaying | Sound::k3D));
    EXPECT_EQ(copy.script().getEvent(S_EVENT_STOP), "onEnd");
    EXPECT_FLOAT_EQ(copy.parameters3D().position.y, 2.0f);
}

// A record laid out by hand from the table: read, then written back byte for byte.
TEST_F(SoundObjects, HandMadeSaveRecordReadsAndWritesBackUnchanged)
{
    std::vector<uint8_t> bytes;
    // Low byte first, the order in which the reader takes each number.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    u32(64);
    f32(4.0f), f32(5.0f), f32(6.0f); // position
    f32(0.0f), f32(0.0f), f32(0.0f); // velocity
    u32(90), u32(180);               // cone angles
    f32(0.0f), f32(1.0f), f32(0.0f); // cone orientation
    // Stored as the 32-bit two's complement of the signed value, bytes 0C FE FF FF, and expected
    // back as -500.
    u32(uint32_t(-500));             // cone outside volume
    f32(2.0f), f32(300.0f), u32(1);  // distances, mode
    u32(Sound::kPlaying | Sound::k3D | Sound::kConnected | Sound::kMuted);
    f32(75.0f);
    bytes.push_back(4);
    for (char c : std::string("rain"))
        bytes.push_back(uint8_t(c));
    // The envelope writes itself, so its inner layout is not pinned here. Its length is, since a
    // wrong one would shift the event names behind it.
    BlenderHeader envelope;
    envelope.value = 0.5f;
    envelope.active = true;
    MemoryStream envelopeBytes;
    ASSERT_EQ(envelope.write(envelopeBytes), BlenderHeader::kStreamSize);
    bytes.insert(bytes.end(), envelopeBytes.data(), envelopeBytes.data() + envelopeBytes.size());
    for (int slot = 0; slot < 16; ++slot) {
        const std::string name = slot == S_EVENT_PLAY ? "onRain" : "";
        // Event names have a two-byte length, low byte first, and no terminator. An empty slot
        // still takes its two bytes, which keeps the slots in order.
        bytes.push_back(uint8_t(name.size()));
        bytes.push_back(0);
        bytes.insert(bytes.end(), name.begin(), name.end());
    }

    MemoryStream in;
    in.write(bytes.data(), int32_t(bytes.size()));
    in.setPosition(0);
    Sound* sound = global("blank", "beep");
    // The target is made flat and with another name, so its name and its 3D flag can only come
    // from the record.
    ASSERT_EQ(sound->readState(in), int32_t(bytes.size()));
    EXPECT_STREQ(sound->displayName(), "rain");
    EXPECT_FLOAT_EQ(sound->volume(), 75.0f);
    // Connected and muted are not taken from the record; the sound is still pushed.
    EXPECT_EQ(sound->flags(), uint32_t(Sound::kPlaying | Sound::k3D | Sound::kRestoring | Sound::kPushed));
    EXPECT_EQ(sound->parameters3D().insideConeAngle, 90u);
    EXPECT_EQ(sound->parameters3D().coneOutsideVolume, -500);
    EXPECT_FLOAT_EQ(sound->parameters3D().maxDistance, 300.0f);
    EXPECT_EQ(sound->parameters3D().mode, 1u);
    EXPECT_TRUE(sound->envelope().active);
    EXPECT_EQ(sound->script().getEvent(S_EVENT_PLAY), "onRain");

    MemoryStream out;
    ASSERT_EQ(sound->writeState(out), int32_t(bytes.size()));
    std::vector<uint8_t> written(out.data(), out.data() + out.size());
    // Only the flags differ.
    const uint32_t flags = Sound::kPlaying | Sound::k3D | Sound::kRestoring | Sound::kPushed;
    // The flags sit right behind the 64-byte 3D record. Replacing them with the expected ones lets
    // a single comparison cover the remaining bytes.
    for (int i = 0; i < 4; ++i)
        bytes[64 + i] = uint8_t(flags >> (8 * i));
    EXPECT_EQ(written, bytes);
}

// The name x is one letter, so byte 72 holds 1 and byte 73 the letter. Setting the length to 200
// and inserting 199 letters behind it keeps the record whole, so the refusal comes from the length
// and not from a stream that ends too soon. The old name must survive the failed read.
TEST_F(SoundObjects, SavedNameLongerThanTheFieldIsRefused)
{
    Sound* sound = global("x", "beep");
    MemoryStream stream;
    ASSERT_GT(sound->writeState(stream), 0);
    std::vector<uint8_t> bytes(stream.data(), stream.data() + stream.size());
    bytes[72] = 200;
    bytes.insert(bytes.begin() + 74, 199, 'a');
    MemoryStream damaged;
    damaged.write(bytes.data(), int32_t(bytes.size()));
    damaged.setPosition(0);
    Sound copy(sound->source(), "kept", false, false);
    EXPECT_LT(copy.readState(damaged), 0);
    EXPECT_STREQ(copy.displayName(), "kept");
}

// Also one saved in autorelease mode (an ambient auto sound): its restore plays it on in
// that mode, while a script's play is refused before the restore and after it.
TEST_F(SoundObjects, PlayingSoundReadFromASavePlaysAgainFromTheStart)
{
    for (const bool autorelease : {false, true}) {
        SCOPED_TRACE(autorelease ? "autorelease" : "plain");
        // Both rounds run in one system, where a name can be used by one global sound only.
        Sound* sound = global(autorelease ? "hum" : "music", "long");
        ASSERT_TRUE(sound->play(autorelease));
        for (int i = 0; i < 4; ++i)
            frame();
        MemoryStream stream;
        ASSERT_GT(sound->writeState(stream), 0);
        stream.setPosition(0);
        // Owned by the test and not in the system's list of global sounds, so frame() does not
        // update it; its restore runs in the direct call to subStepUpdate below.
        std::unique_ptr<Sound> owned = sound->source().createSound(0, "restored", false);
        Sound* restored = owned.get();
        ASSERT_GT(restored->readState(stream), 0);
        // Pushing does not play yet: the sound has no thread until the update restores it.
        ASSERT_TRUE(restored->push());
        EXPECT_EQ(restored->thread(), nullptr);
        if (autorelease) {
            EXPECT_FALSE(restored->play(false));
            EXPECT_TRUE(restored->has(Sound::kRestoring));
        }
        frame();
        FrameTimeStep step;
        step.world.step = 0.05;
        EXPECT_TRUE(restored->subStepUpdate(step, 0));
        ASSERT_NE(restored->thread(), nullptr);
        EXPECT_TRUE(restored->thread()->buffer().playing());
        EXPECT_FALSE(restored->has(Sound::kRestoring));
        EXPECT_EQ(restored->has(Sound::kAutorelease), autorelease);
        // Both play the same file, so a smaller total shows that the restored one began again
        // instead of going on from the saved place.
        EXPECT_LT(restored->thread()->buffer().playedTotal(), sound->thread()->buffer().playedTotal());
        EXPECT_FALSE(logged("Can't restore sound [" + std::string(restored->displayName()) + "]"));
        if (autorelease) {
            EXPECT_FALSE(restored->play(false));
            // One refusal before the restore and one after it; the restore's own play must not add
            // a third. The name is hum because the read replaced restored.
            EXPECT_EQ(countLogged("Can't play sound [hum]: This sound in AUTORELEASE mode"), 2u);
            EXPECT_TRUE(restored->thread()->buffer().playing());
        }
    }
}

// The engine's delayed auto sound: an instant fade-in at the delay, then autorelease.
TEST_F(SoundObjects, DelayedAutoSoundStartsAfterItsDelayAndDeletesItselfWhenItEnds)
{
    Sound* sound = global(nullptr, "beep");
    sound->blendIn(0.0, 0.3);
    sound->askAutorelease();
    // Five frames are 0.25 s, short of the delay of 0.3; the two after them reach 0.35.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(sound->isPlaying());
    frame();
    frame();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(sound->has(Sound::kAutorelease));
    // The sound has no name to look up, so its end is seen by the list becoming empty. The pointer
    // must not be used after this loop.
    for (int i = 0; i < 40 && !system->globalSounds(SOUND_CHANNEL_EFFECT).empty(); ++i)
        frame();
    EXPECT_TRUE(system->globalSounds(SOUND_CHANNEL_EFFECT).empty());
}

// Options copied in while another thread holds the sound lock wait for it.
TEST_F(SoundObjects, VolumesAreCopiedUnderTheSoundLock)
{
    std::atomic<bool> held = false, released = false;
    std::thread other([&] {
        std::lock_guard hold(system->lock());
        held = true;
        // A call that waited for the lock finds the flag set whatever the load; the pause only
        // gives a call that does not wait the time to show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set while the lock is still held, as hold is destroyed at the end of the lambda, so a
        // caller that had to wait cannot see it unset.
        released = true;
    });
    // setVolumes must not be called before the other thread has the lock, or it would pass without
    // waiting.
    while (!held)
        std::this_thread::yield();
    SoundVolumes changed;
    changed.music.userVolume = 0.25f;
    system->setVolumes(changed);
    // EXPECT and not ASSERT: leaving early would skip the join, and destroying a joinable thread
    // ends the program.
    EXPECT_TRUE(released);
    EXPECT_FLOAT_EQ(system->volumesCopy().music.userVolume, 0.25f);
    other.join();
}

// Energy of the left and right channels of what was mixed since the last clear.
std::pair<double, double> sides(const std::vector<int16_t>& mixed)
{
    double left = 0, right = 0;
    // Samples are interleaved, left first, and squared as doubles so that neither sign nor
    // overflow matters.
    for (size_t i = 0; i + 1 < mixed.size(); i += 2) {
        left += double(mixed[i]) * mixed[i];
        right += double(mixed[i + 1]) * mixed[i + 1];
    }
    return {left, right};
}

// A positional effect is heard from its side of the listener, and the other side once the
// listener (the scene camera) has walked past it.
TEST_F(SoundObjects, ThreeDimensionalSoundFollowsTheListener)
{
    Pose camera;
    system->attach([&] {
        // Starts from the current services and replaces the listener alone, so the others stay as
        // the fixture set them.
        SoundServices s = system->services();
        // Holds the camera by reference, so a later change to its translation is seen the next
        // time the system asks for the listener.
        s.listener = [&camera] {
            SoundListenerView view;
            view.hasScene = view.hasCamera = true;
            view.cameraPose = camera;
            return view;
        };
        return s;
    }());
    Sound* sound = global("bee", "long", SOUND_CREATE_3D);
    sound->setPosition({5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(sound->play(false));
    frame();
    output->clearSamples();
    for (int i = 0; i < 4; ++i)
        frame();
    const auto [left1, right1] = sides(output->samples());
    camera.translation = {10.0f, 0.0f, 0.0f};
    // One frame lets the new listener position reach the output; clearing after it keeps sound
    // mixed for the old position out of the second measurement.
    frame();
    output->clearSamples();
    for (int i = 0; i < 4; ++i)
        frame();
    const auto [left2, right2] = sides(output->samples());
    EXPECT_FLOAT_EQ(system->listenerParameters().position.x, 10.0f);
    // Silence has no louder side, so each measurement must hold some sound before the sides are
    // compared.
    ASSERT_GT(left1 + right1, 0.0);
    ASSERT_GT(left2 + right2, 0.0);
    // The source at x = 5 lies 5 to one side of the listener at 0 and 5 to the other side of the
    // one at 10. Only the change of side is checked, not which side comes first.
    EXPECT_NE(left1 > right1, left2 > right2) << left1 << " " << right1 << " / " << left2 << " " << right2;
}

} // namespace

} // namespace qm::test
