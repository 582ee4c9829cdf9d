/*
 * Checks the sound buffer under a voice: its size, its refills, its counters and its recovery from
 * output errors. Each test adds a generated Ogg file, asks for a thread on a channel and works on
 * that thread's buffer, while the memory output's time moves in steps chosen by the test. The
 * expected numbers are byte counts: the mono files here take 88200 bytes a second and the stereo
 * one 176400. A ring holds one second, so play and write positions wrap while the totals go on
 * growing.
 */
#include "AudioFixture.h"

#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "platform/sound/Buffer.h"
#include "platform/sound/memory/MemoryOutput.h"

#include <cstdlib>
#include <string>
#include <tuple>

namespace qm::test {
namespace {

class SoundBuffers : public AudioFixture {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use the output without
    // checking it.
    void SetUp() override { ASSERT_TRUE(start()); }
};

// Half a second of 16-bit mono at 44100 Hz is 44100 bytes, so the whole sound fits and nothing is
// refilled. The transcript is cleared before the play, so the single lock counted is the one that
// fills the buffer. 14 cycles are 0.7 s, enough to pass the end.
TEST_F(SoundBuffers, ShortSoundGetsItsExactSizeAndOneWrite)
{
    files->add("effect", "click", makeOgg("--seconds 0.5"));
    SoundThread* voice = thread(SOUND_CHANNEL_EFFECT, "click");
    ASSERT_NE(voice, nullptr);
    SoundBuffer& b = voice->buffer();
    EXPECT_TRUE(logged("Allocated sound buffer [click] for [44100]"));
    EXPECT_FALSE(b.streamed());
    EXPECT_EQ(b.size, 44100u);
    output->clearTranscript();
    ASSERT_TRUE(b.play(false));
    cycles(14);
    EXPECT_EQ(countTranscript(".lock "), 1u);
    EXPECT_FALSE(b.playing()); // ended by itself after 0.5 s
}

TEST_F(SoundBuffers, LongSoundStreamsThroughARingAndStopsAfterItsLastByte)
{
    files->add("ambient", "wind", makeOgg("--seconds 10 --channels 2"));
    SoundThread* voice = thread(SOUND_CHANNEL_AMBIENT, "wind");
    ASSERT_NE(voice, nullptr);
    SoundBuffer& b = voice->buffer();
    EXPECT_TRUE(logged("Allocated sound buffer [wind] for [176400]"));
    EXPECT_TRUE(b.streamed());
    ASSERT_TRUE(b.play(false));
    cycles(190);
    EXPECT_TRUE(b.playing());
    EXPECT_EQ(b.dataEndTotal(), 1764000u); // every real byte, and silence after them
    EXPECT_GT(b.writtenTotal(), b.dataEndTotal());
    cycles(20);
    EXPECT_FALSE(b.playing());
    EXPECT_EQ(b.writtenTotal(), 0u); // counters reset by the stop
}

// A ring stops at the first end test after the refill that saw its last real byte played:
// a sound of exactly one ring and one of two and a half, on 50 ms cycles.
TEST_F(SoundBuffers, StreamedSoundStopsInTheCycleAfterItsLastByte)
{
    // One second is 20 cycles and 2.5 s are 50, so the voice must still play after those and stop
    // in the next one, the 21st or the 51st.
    for (const auto& [name, seconds, steps] : {std::tuple{"one", "1", 21u}, std::tuple{"longer", "2.5", 51u}}) {
        files->add("effect", name, makeOgg(std::string("--seconds ") + seconds));
        SoundThread* voice = thread(SOUND_CHANNEL_EFFECT, name);
        ASSERT_NE(voice, nullptr);
        SoundBuffer& b = voice->buffer();
        EXPECT_TRUE(b.streamed()) << name;
        ASSERT_TRUE(b.play(false));
        cycles(steps - 1);
        EXPECT_TRUE(b.playing()) << name;
        cycles(1);
        EXPECT_FALSE(b.playing()) << name;
    }
}

// The refusal is the buffer's own rule: a caller that wants a restart has to stop it first.
TEST_F(SoundBuffers, PlayingTwiceIsRefusedAndLeavesItPlaying)
{
    files->add("effect", "hit", makeOgg("--seconds 2"));
    SoundThread* voice = thread(SOUND_CHANNEL_EFFECT, "hit");
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->buffer().play(false));
    EXPECT_FALSE(voice->buffer().play(false));
    EXPECT_TRUE(logged("Can't play sound buffer [hit] twice"));
    EXPECT_TRUE(voice->buffer().playing());
}

// The three files are made alike, so the channel alone decides: ambient refuses the request, voice
// quietly gives a flat buffer and effect gives a positional one. The last line asks for the same
// effect without 3D, which shows that the choice belongs to the request and not to the file.
TEST_F(SoundBuffers, ThreeDimensionsOnlyOnTheEffectChannel)
{
    files->add("ambient", "rain", makeOgg("--seconds 2"));
    files->add("voice", "line", makeOgg("--seconds 2"));
    files->add("effect", "step", makeOgg("--seconds 2"));
    EXPECT_EQ(thread(SOUND_CHANNEL_AMBIENT, "rain", true), nullptr);
    EXPECT_TRUE(logged("Can't create sound buffer [rain]: Stereo source can't played as 3D"));
    SoundThread* line = thread(SOUND_CHANNEL_VOICE, "line", true);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->buffer().is3D());
    SoundThread* step = thread(SOUND_CHANNEL_EFFECT, "step", true);
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->buffer().is3D());
    EXPECT_FALSE(thread(SOUND_CHANNEL_EFFECT, "step", false)->buffer().is3D());
}

// Reaching the length exactly must give offset 0, not size. The next two steps cross the end: size
// - 4 + 8 leaves offset 4, while the total keeps both laps, 2 * size + 4.
TEST_F(SoundBuffers, AdvanceWrapsWhenTheLengthIsReached)
{
    files->add("effect", "hit", makeOgg("--seconds 2"));
    SoundBuffer& b = thread(SOUND_CHANNEL_EFFECT, "hit")->buffer();
    b.advance(SoundBuffer::kWritePair, b.size);
    EXPECT_EQ(b.writeOffset, 0u);
    EXPECT_EQ(b.writtenTotal(), b.size);
    b.advance(SoundBuffer::kWritePair, b.size - 4);
    b.advance(SoundBuffer::kWritePair, 8);
    EXPECT_EQ(b.writeOffset, 4u);
    EXPECT_EQ(b.writtenTotal(), 2u * b.size + 4u);
}

// The region handed out never reaches into the bytes between the play and write cursors.
bool regionAvoidsPlayedBytes(const SoundBuffer& b)
{
    // The size is added before subtracting to keep the unsigned distance from wrapping. With size
    // 100, play 90 and write 10 the lead is 20: byte 95 lies 5 past the play cursor and fails,
    // byte 10 lies 20 past it and passes.
    const uint32_t lead = (b.writeCursor + b.size - b.playCursor) % b.size;
    for (uint32_t i = 0; i < b.lockSize; i += 2) {
        const uint32_t at = (b.lockStart + i) % b.size;
        if ((at + b.size - b.playCursor) % b.size < lead)
            return false;
    }
    return true;
}

// Cursors tell a position within the ring, not the laps made, so the buffer looks at them after
// each 50 ms. 30 steps of 4410 bytes make 132300 played, one and a half rings, with nothing
// written meanwhile.
TEST_F(SoundBuffers, WriterFarBehindGoesOnFromTheWriteCursorWithItsCounters)
{
    files->add("music", "theme", makeOgg("--seconds 10"));
    SoundBuffer& b = thread(SOUND_CHANNEL_MUSIC, "theme")->buffer();
    ASSERT_TRUE(b.play(true));
    // Cycles that see the cursors but write nothing, for a buffer and a half.
    for (int i = 0; i < 29; ++i) {
        output->stepMilliseconds(50);
        b.writableRegion();
    }
    output->stepMilliseconds(50);
    ASSERT_TRUE(b.writableRegion());
    EXPECT_EQ(b.lockStart, b.writeCursor);
    EXPECT_TRUE(regionAvoidsPlayedBytes(b));
    EXPECT_GE(b.writtenTotal(), b.playedTotal());
    EXPECT_LE(b.writtenTotal(), b.playedTotal() + b.size);
    EXPECT_EQ(b.playedTotal(), 132300u);
}

// At 995 ms the play cursor is some 440 bytes before the end of the ring filled by the play, and
// the write cursor, which leads it, has passed that end. Writing on from the old offset would
// touch bytes already handed to the device.
TEST_F(SoundBuffers, WriterInsideThePlayedBytesNeverOverwritesThem)
{
    files->add("music", "theme", makeOgg("--seconds 10"));
    SoundBuffer& b = thread(SOUND_CHANNEL_MUSIC, "theme")->buffer();
    ASSERT_TRUE(b.play(true));
    output->stepMilliseconds(995); // the write cursor runs past the data written
    ASSERT_TRUE(b.writableRegion());
    EXPECT_TRUE(regionAvoidsPlayedBytes(b)) << b.lockStart << " " << b.lockSize << " play " << b.playCursor
                                            << " write " << b.writeCursor;
    EXPECT_EQ(b.lockStart, b.writeCursor);
}

TEST_F(SoundBuffers, StoppingResetsEverythingAndReplaysFromTheStart)
{
    files->add("effect", "hit", makeOgg("--seconds 3"));
    SoundBuffer& b = thread(SOUND_CHANNEL_EFFECT, "hit")->buffer();
    ASSERT_TRUE(b.play(false));
    cycles(10);
    // time runs ahead of what is heard: half a second has played, yet more than the ring's first
    // second is decoded.
    EXPECT_GT(b.time, 1.0);
    ASSERT_TRUE(b.stop());
    EXPECT_EQ(b.time, 0.0);
    // The counters are unsigned, so one sum of zero stands for three zeros.
    EXPECT_EQ(b.writtenTotal() + b.playedTotal() + b.dataEndTotal(), 0u);
    EXPECT_FALSE(b.playing());
    ASSERT_TRUE(b.play(false));
    EXPECT_TRUE(b.playing());
}

TEST_F(SoundBuffers, LostBufferIsRestoredAndRefilledBeforeAVolumeChange)
{
    files->add("effect", "hit", makeOgg("--seconds 3"));
    SoundBuffer& b = thread(SOUND_CHANNEL_EFFECT, "hit")->buffer();
    ASSERT_TRUE(b.play(false));
    output->loseBuffers();
    EXPECT_TRUE(b.setVolume(-1000));
    EXPECT_GE(countTranscript(".restore"), 1u);
    EXPECT_FALSE(b.playing()); // the restore stops it
    EXPECT_GT(b.time, 0.0); // and decodes it again from the start
}

// Recovery takes two cycles: the first only logs and flags the failure, the second deallocates the
// buffer and builds it anew. The new buffer is allocated but stopped, and the flag is cleared.
TEST_F(SoundBuffers, FailedLockFlagsTheBufferAndTheNextCycleRebuildsIt)
{
    files->add("music", "theme", makeOgg("--seconds 10"));
    SoundBuffer& b = thread(SOUND_CHANNEL_MUSIC, "theme")->buffer();
    ASSERT_TRUE(b.play(true));
    output->failNext("lock", sound::Result::Generic, 1);
    cycle(100);
    EXPECT_TRUE(logged("Can't write to sound buffer [theme]: lock or restore failed"));
    EXPECT_TRUE(b.hasError());
    cycle(50);
    EXPECT_FALSE(b.hasError());
    EXPECT_FALSE(b.playing());
    EXPECT_TRUE(b.allocated());
    EXPECT_TRUE(logged("Deallocated sound buffer [theme]"));
}

} // namespace
} // namespace qm::test
