/*
 * Streams generated Ogg files through the decoder, ring buffers and memory mixer, and compares the
 * result with a plain decode of the same file. Some tests listen to the mixed output, others read
 * a voice's ring directly or drive the decoder region by region. A cycle is 50 ms and the rings
 * seen here hold one second, so a longer file is heard correctly only if refills keep pace and
 * continue from each voice's own place. The last tests feed damaged or unsuitable files and check
 * that playback ends or never starts.
 */
#include "AudioFixture.h"

#include "audio/OggSoundData.h"
#include "audio/PackageSoundFiles.h"
#include "audio/SoundAttenuation.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundThread.h"
#include "core/paths/AppPaths.h"
#include "platform/sound/Buffer.h"
#include "platform/sound/memory/MemoryOutput.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace qm::test {
namespace {

class SoundStreams : public AudioFixture {
protected:
    void SetUp() override { ASSERT_TRUE(start()); }

    // The left channel of everything mixed so far.
    std::vector<int16_t> mixedLeft() const
    {
        // The samples are interleaved stereo, so frame i has its left sample at index 2 * i.
        const std::vector<int16_t> all = output->samples();
        std::vector<int16_t> left(all.size() / 2);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = all[2 * i];
        return left;
    }

    // Index of the first frame where the mix differs from the expected samples.
    template <class Expected>
    size_t firstMismatch(const std::vector<int16_t>& mixed, size_t count, Expected expected) const
    {
        // A difference of up to 2 steps of 16 bits is let through for rounding in the mix.
        // Returning count means that no mismatch was found; mixed must hold at least count
        // samples, which callers assert first.
        for (size_t i = 0; i < count; ++i)
            if (std::abs(int(mixed[i]) - int(expected(i))) > 2)
                return i;
        return count;
    }
};

TEST_F(SoundStreams, TenSecondSoundStreamsWithoutGapOrRepeat)
{
    const auto file = makeOgg("--seconds 10");
    files->add("effect", "long", file);
    const std::vector<int16_t> reference = decodeOgg(file);
    ASSERT_EQ(reference.size(), 441000u);
    SoundThread* voice = thread(SOUND_CHANNEL_EFFECT, "long");
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->buffer().play(false));
    // 220 cycles make 11 s, one second more than the file. The check below asks for at least half
    // a second (22050 frames) after the end, to hear the silence.
    cycles(220);
    const std::vector<int16_t> mixed = mixedLeft();
    ASSERT_GE(mixed.size(), reference.size() + 22050);
    EXPECT_EQ(firstMismatch(mixed, reference.size(), [&](size_t i) { return reference[i]; }), reference.size());
    // Silence after the end, and the buffer stopped.
    EXPECT_EQ(firstMismatch(std::vector<int16_t>(mixed.begin() + long(reference.size()), mixed.end()),
                            mixed.size() - reference.size(), [](size_t) { return 0; }),
              mixed.size() - reference.size());
    EXPECT_FALSE(voice->buffer().playing());
}

TEST_F(SoundStreams, LoopingSoundDecodesAcrossItsEndWithoutAGap)
{
    const auto file = makeOgg("--seconds 1.5 --tone 300");
    files->add("music", "loop", file);
    const std::vector<int16_t> reference = decodeOgg(file);
    ASSERT_EQ(reference.size(), 66150u);
    SoundThread* voice = thread(SOUND_CHANNEL_MUSIC, "loop");
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->buffer().play(true));
    cycles(130);
    const std::vector<int16_t> mixed = mixedLeft();
    // Four laps of 1.5 s are 6 s, inside the 6.5 s that 130 cycles play. The modulo makes the
    // reference start over at every lap.
    const size_t count = 4 * reference.size();
    ASSERT_GE(mixed.size(), count);
    EXPECT_EQ(firstMismatch(mixed, count, [&](size_t i) { return reference[i % reference.size()]; }), count);
    EXPECT_TRUE(voice->buffer().playing());
}

TEST_F(SoundStreams, FileAbove44100PlaysAtItsOwnRate)
{
    files->add("effect", "high", makeOgg("--seconds 2 --rate 48000"));
    SoundThread* voice = thread(SOUND_CHANNEL_EFFECT, "high");
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(source(SOUND_CHANNEL_EFFECT, "high").decoder().waveFormat().samplesPerSec, 48000u);
    // 96000 bytes are 48000 mono samples of 2 bytes, one second at the file's own rate, although
    // the file lasts two.
    EXPECT_TRUE(logged("Allocated sound buffer [high] for [96000]"));
    ASSERT_TRUE(voice->buffer().play(false));
    cycles(24);
    // A 441 Hz tone crosses zero 882 times a second when it is not slowed down.
    const std::vector<int16_t> mixed = mixedLeft();
    ASSERT_GE(mixed.size(), 44100u + 4410u);
    int crossings = 0;
    // Counts over exactly one second, after skipping the first 0.1 s. Played at 44100 instead of
    // 48000, the tone would give about 882 * 0.919 = 810 crossings, far outside the margin of 6.
    for (size_t i = 4410; i < 4410 + 44100; ++i)
        crossings += (mixed[i - 1] < 0) != (mixed[i] < 0) ? 1 : 0;
    EXPECT_NEAR(crossings, 882, 6);
}

TEST_F(SoundStreams, TwoVoicesOfOneSourceDecodeTheirOwnParts)
{
    const auto file = makeOgg("--seconds 4");
    files->add("effect", "talk", file);
    const std::vector<int16_t> reference = decodeOgg(file);
    SoundSource& talk = source(SOUND_CHANNEL_EFFECT, "talk");
    SoundThread* first = talk.createThread(false, 0.0);
    SoundThread* second = talk.createThread(false, 2.0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->buffer().play(false));
    ASSERT_TRUE(second->buffer().play(false));
    // The time of a buffer is the place in the file up to which it is decoded. One second filled
    // from starts 0.0 and 2.0 gives 1.0 and 3.0.
    EXPECT_DOUBLE_EQ(first->buffer().time, 1.0);
    EXPECT_DOUBLE_EQ(second->buffer().time, 3.0);
    sound::LockedRegion region;
    // 2000 bytes are 1000 mono samples. They must equal the reference from 2 s on, at index 2 *
    // 44100 = 88200.
    ASSERT_TRUE(sound::succeeded(second->buffer().deviceBuffer()->lock(0, 2000, region, 0)));
    const auto* samples = static_cast<const int16_t*>(region.part1);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(samples[i], reference[88200 + i]) << i;
    // Sizes of 0 tell the buffer that nothing was written, as the lock served for reading.
    second->buffer().deviceBuffer()->unlock(sound::LockedRegion{region.part1, 0, nullptr, 0});
}

// Refills of voices of one source alternate; each goes on from its own place, also after a
// move, a stop and replay, and the release of the other voice.
TEST_F(SoundStreams, VoicesOfOneSourceStreamOnFromTheirOwnPlaces)
{
    const auto file = makeOgg("--seconds 3 --channels 2");
    files->add("music", "theme", file);
    const std::vector<int16_t> reference = decodeOgg(file);
    ASSERT_EQ(reference.size(), 3u * 44100 * 2);
    SoundThread* first = thread(SOUND_CHANNEL_MUSIC, "theme");
    SoundSource& theme = source(SOUND_CHANNEL_MUSIC, "theme");
    SoundThread* second = theme.createThread(false, 1.25);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // start is the place in the file where the voice began, and played the seconds since then, so
    // a voice that is moved or replayed counts from zero again.
    auto holds = [&](SoundThread* voice, double start, double played) {
        return voice->buffer().playing() &&
               ringHoldsFile(voice->buffer(), theme.decoder().waveFormat(), reference, start, played);
    };
    ASSERT_TRUE(first->buffer().play(true));
    ASSERT_TRUE(second->buffer().play(true));
    cycles(90); // past the end of the file, so both have looped
    EXPECT_TRUE(holds(first, 0.0, 4.5));
    EXPECT_TRUE(holds(second, 1.25, 4.5));

    // Moving one voice must not disturb the other. After 30 more cycles the first has played 6.0 s
    // in all, while the second counts 1.5 s from its new start at 2.0.
    ASSERT_TRUE(second->setTime(2.0));
    ASSERT_TRUE(second->buffer().play(true));
    cycles(30);
    EXPECT_TRUE(holds(first, 0.0, 6.0));
    EXPECT_TRUE(holds(second, 2.0, 1.5));

    ASSERT_TRUE(second->buffer().stop());
    ASSERT_TRUE(theme.releaseThread(first));
    ASSERT_TRUE(second->buffer().play(true));
    cycles(30);
    // After stop() the voice starts at 0.0, not at the 2.0 set earlier, and losing its neighbour
    // does not affect it.
    EXPECT_TRUE(holds(second, 0.0, 1.5));
    ASSERT_TRUE(theme.releaseThread(second));
}

// Looping voices started anywhere in the file, within a ring of its end too, hear it from
// their own start on: at once, and laps later. 64 voices of a 3 s file on 1 s rings.
TEST_F(SoundStreams, LoopingVoicesStartedNearTheEndHearTheFileFromTheirStart)
{
    const auto file = makeOgg("--seconds 3 --channels 2");
    files->add("music", "theme", file);
    const std::vector<int16_t> reference = decodeOgg(file);
    constexpr int kVoices = 64;
    std::vector<SoundThread*> voices{thread(SOUND_CHANNEL_MUSIC, "theme")};
    SoundSource& theme = source(SOUND_CHANNEL_MUSIC, "theme");
    // Starts lie 3 / 64 s apart, about 0.047 s. From i = 43 on (2.016 s) less than one second of
    // file is left, so the first fill of those 21 voices already has to wrap to the beginning.
    for (int i = 1; i < kVoices; ++i)
        voices.push_back(theme.createThread(false, 3.0 * i / kVoices));
    // A voice of a source without a sound, which no streaming cycle refills: its ring holds
    // its first lap for ever.
    files->add("music", "idle", file);
    SoundThread* idle = source(SOUND_CHANNEL_MUSIC, "idle").createThread(false, 0.0);
    ASSERT_NE(idle, nullptr);
    ASSERT_TRUE(idle->buffer().play(true));
    for (SoundThread* voice : voices) {
        ASSERT_NE(voice, nullptr);
        ASSERT_TRUE(voice->buffer().play(true));
    }
    // Collects the start times that fail, so one run names every bad voice and an empty string
    // means success.
    auto check = [&](double played) {
        std::string failed;
        for (int i = 0; i < kVoices; ++i)
            if (!voices[size_t(i)]->buffer().playing() ||
                !ringHoldsFile(voices[size_t(i)]->buffer(), theme.decoder().waveFormat(), reference, 3.0 * i / kVoices,
                               played))
                failed += " " + std::to_string(3.0 * i / kVoices);
        return failed;
    };
    EXPECT_EQ(check(0.0), "") << "voices not refilled yet, by start";
    cycles(70);
    EXPECT_EQ(check(3.5), "") << "after 3.5 s, by start";
    // The counter-check: the ring of a voice that was not refilled has to be reported as wrong, or
    // the checks above would prove nothing.
    EXPECT_FALSE(ringHoldsFile(idle->buffer(), theme.decoder().waveFormat(), reference, 0.0, 3.5));
    ASSERT_TRUE(idle->source().releaseThread(idle));
}

// The decoder's bytes, region by region, are the plain 16-bit reader's: mono and stereo,
// whole buffers and rings, tones loud enough to clip, regions of a frame up to thousands,
// silence after the end or the start again on a loop.
TEST_F(SoundStreams, RegionsHoldThePlainReadersBytes)
{
    struct Case {
        const char* arguments;
        int32_t channel;
        const char* kind;
        bool clips;
        bool loops;
    };
    const Case cases[] = {
        {"--seconds 0.5", SOUND_CHANNEL_EFFECT, "effect", false, false},
        {"--seconds 0.5 --amplitude 1 --tone 2000", SOUND_CHANNEL_EFFECT, "effect", true, false},
        {"--seconds 3 --amplitude 1", SOUND_CHANNEL_EFFECT, "effect", true, false},
        {"--seconds 0.3 --channels 2", SOUND_CHANNEL_AMBIENT, "ambient", false, false},
        {"--seconds 3 --channels 2 --amplitude 1 --tone 3000", SOUND_CHANNEL_MUSIC, "music", true, true},
    };
    // Sizes in frames, used in turn. Uneven sizes let regions begin at odd places in the ring and
    // run over its end.
    const uint32_t chunkFrames[] = {1, 37, 1024, 4410, 333};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto file = makeOgg(c.arguments);
        const std::string name = "tone" + std::to_string(&c - cases);
        files->add(c.kind, name, file);
        int channels = 0;
        const std::vector<int16_t> reference = decodeOgg(file, &channels);
        ASSERT_FALSE(reference.empty());
        // Samples at both limits show that the tone really clips, so the cases marked clips do
        // test saturation.
        const bool clipped = std::count(reference.begin(), reference.end(), int16_t(32767)) > 0 &&
                             std::count(reference.begin(), reference.end(), int16_t(-32768)) > 0;
        EXPECT_EQ(clipped, c.clips);
        SoundThread* voice = thread(c.channel, name);
        ASSERT_NE(voice, nullptr);
        SoundBuffer& b = voice->buffer();
        if (c.loops) {
            ASSERT_TRUE(b.play(true)); // the first fill moves the decoder on; the walk seeks back
            b.time = 0.0;
        }
        OggSoundData& decoder = voice->source().decoder();
        ASSERT_EQ(decoder.waveFormat().channels, channels);
        const uint32_t frameBytes = decoder.waveFormat().blockAlign;
        const auto* fileBytes = reinterpret_cast<const uint8_t*>(reference.data());
        const uint64_t fileSize = reference.size() * sizeof(int16_t);
        uint64_t position = 0;
        uint32_t start = 0;
        // Goes 8192 bytes beyond the file, so the walk also covers the zeros after the end or, on
        // a loop, the bytes of the next lap.
        for (size_t k = 0; position < fileSize + 8192; ++k) {
            const uint32_t length = std::min(chunkFrames[k % std::size(chunkFrames)] * frameBytes, b.size);
            ASSERT_TRUE(decoder.decodeRegion(b, start, length));
            sound::LockedRegion region;
            ASSERT_TRUE(sound::succeeded(b.deviceBuffer()->lock(start, length, region, 0)));
            uint32_t i = 0;
            auto expected = [&](uint64_t at) -> uint8_t {
                return at < fileSize ? fileBytes[at] : c.loops ? fileBytes[at % fileSize] : 0;
            };
            // A region that runs over the end of the ring is locked in two parts; this reads them
            // as one sequence.
            auto got = [&](uint32_t at) {
                return at < region.size1 ? static_cast<const uint8_t*>(region.part1)[at]
                                         : static_cast<const uint8_t*>(region.part2)[at - region.size1];
            };
            // A plain loop finds the first difference, so the assertion below runs once per region
            // and can name the exact byte.
            while (i < length && got(i) == expected(position + i))
                ++i;
            ASSERT_EQ(i, length) << "first differing byte " << position + i;
            b.deviceBuffer()->unlock(sound::LockedRegion{region.part1, 0, region.part2, 0});
            position += length;
            // The ring offset wraps while position keeps counting through the file. In mono the
            // first regions of 1 and 37 frames move start from 0 to 2 and then to 76.
            start = uint32_t((start + length) % b.size);
        }
        EXPECT_FALSE(b.hasError());
    }
}

// Room for less than a frame fails the region as the plain reader refuses it.
TEST_F(SoundStreams, RegionEndingInsideAFrameFailsTheBuffer)
{
    files->add("music", "theme", makeOgg("--seconds 3 --channels 2"));
    SoundThread* voice = thread(SOUND_CHANNEL_MUSIC, "theme");
    ASSERT_NE(voice, nullptr);
    // A stereo frame of 16 bits takes 4 bytes, so 402 bytes hold 100 frames and leave room for
    // half of another.
    EXPECT_FALSE(voice->source().decoder().decodeRegion(voice->buffer(), 0, 4 * 100 + 2));
    EXPECT_TRUE(voice->buffer().hasError());
    EXPECT_TRUE(logged("OGG Sound data interrupt for [theme]"));
}

TEST_F(SoundStreams, PackagedToneIsHeardAtItsChannelGain)
{
    TempFolder folder;
    const auto file = makeOgg("--seconds 2 --amplitude 0.8");
    // The temporary stream is closed at the end of this statement, so data.txt is complete before
    // the database is built.
    std::ofstream(folder.native("data.txt")) << "[sound#.pak]\n.ogg >> sounds\n";
    PackageWriter writer(0, 0);
    ASSERT_TRUE(writer.add({".ogg", "voice", "tone", file, 0, true}));
    ASSERT_TRUE(writer.save(folder.engine("sound000.pak")));
    AppPaths paths;
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    FilePackageDBData database(paths);
    ASSERT_TRUE(database.build()) << ::testing::PrintToString(log.texts());

    // Copies the services and exchanges the files alone, so the voice below is read through the
    // package database instead of from memory.
    system->attach([&] {
        SoundServices s = system->services();
        s.files = std::make_shared<PackageSoundFiles>(database);
        return s;
    }());
    SoundThread* voice = thread(SOUND_CHANNEL_VOICE, "tone");
    ASSERT_NE(voice, nullptr);
    // The level is in hundredths of a decibel: -836 is -8.36 dB, an amplitude factor of 10 ^ (-836
    // / 2000), about 0.382.
    const int32_t db = decibelsFromPercent(100.0f * system->channelGain(SOUND_CHANNEL_VOICE));
    EXPECT_EQ(db, -836);
    ASSERT_TRUE(voice->buffer().setVolume(db));
    ASSERT_TRUE(voice->buffer().play(false));
    cycles(20);
    const std::vector<int16_t> reference = decodeOgg(file);
    const std::vector<int16_t> mixed = mixedLeft();
    ASSERT_GE(mixed.size(), 44100u);
    double heard = 0, played = 0;
    for (size_t i = 0; i < 44100; ++i) {
        heard += double(mixed[i]) * mixed[i];
        played += double(reference[i]) * reference[i];
    }
    // The ratio of the root mean squares over one second gives the gain actually heard, whatever
    // the shape of the tone.
    const double gain = std::sqrt(heard / played);
    EXPECT_NEAR(gain, std::pow(10.0, -836 / 2000.0), 0.005); // 0.382
    EXPECT_GT(std::sqrt(played / 44100), 0.5 * 0.8 * 32767 * 0.9); // a tone, not silence
    voice->source().releaseThread(voice);
}

TEST_F(SoundStreams, StereoFileOnTheVoiceChannelIsRefused)
{
    files->add("voice", "duet", makeOgg("--channels 2"));
    EXPECT_EQ(thread(SOUND_CHANNEL_VOICE, "duet"), nullptr);
    EXPECT_TRUE(logged("Cannot play multichannel with OGG 3D fx data [duet]: "));
    EXPECT_TRUE(logged("Fail create OGG source for sound [duet] from alias [direct] on channel [voice]"));
    // A refused open leaves the source listed but closed, so asking for it again finds it without
    // a decoder at work.
    EXPECT_FALSE(source(SOUND_CHANNEL_VOICE, "duet").isOpen());
}

TEST_F(SoundStreams, MissingAndForeignFilesLeaveTheSourceClosed)
{
    files->add("effect", "text", std::vector<uint8_t>{'n', 'o', 't', ' ', 'o', 'g', 'g'});
    EXPECT_EQ(thread(SOUND_CHANNEL_EFFECT, "nothing"), nullptr);
    EXPECT_TRUE(logged("Can't load OGG [nothing]"));
    // Here the bytes do load and the failure comes from the Vorbis reader, hence messages other
    // than for the file that is missing.
    EXPECT_EQ(thread(SOUND_CHANNEL_EFFECT, "text"), nullptr);
    EXPECT_TRUE(logged("Can't open VORBIS OGG data [text]"));
    EXPECT_TRUE(logged("Can't open OGG Sound data [text]"));
}

TEST_F(SoundStreams, HoleInTheDataFlagsTheBufferWhichThenEnds)
{
    files->add("effect", "broken", makeOgg("--seconds 10 --hole"));
    SoundThread* voice = thread(SOUND_CHANNEL_EFFECT, "broken");
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->buffer().play(false));
    cycles(220);
    // The gap marks the buffer as failed when decoding reaches it. By the end of the 11 s the
    // buffer has stopped and the mark is cleared, so hasError() is false again.
    EXPECT_TRUE(logged("OGG Sound data interrupt for [broken]"));
    EXPECT_FALSE(voice->buffer().playing());
    EXPECT_FALSE(voice->buffer().hasError());
}

TEST_F(SoundStreams, FileCutShortPlaysWhatItHasAndEnds)
{
    files->add("effect", "cut", makeOgg("--seconds 10 --cut-pages 2"));
    SoundThread* voice = thread(SOUND_CHANNEL_EFFECT, "cut");
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->buffer().play(false));
    // The 11 s exceed the full length of the uncut file, so a voice still playing here would be
    // one that never noticed the early end.
    cycles(220);
    EXPECT_FALSE(voice->buffer().playing());
}

TEST_F(SoundStreams, LoopThatReadsNothingFromTheStartEndsInsteadOfSpinning)
{
    files->add("music", "theme", makeOgg("--seconds 3"));
    files->add("music", "headers", makeOgg("--seconds 3 --keep-pages 2"));
    SoundThread* voice = thread(SOUND_CHANNEL_MUSIC, "theme");
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->buffer().play(true));
    SoundSource& empty = source(SOUND_CHANNEL_MUSIC, "headers");
    ASSERT_TRUE(empty.open());
    // The looping buffer of theme is lent to the decoder of headers, whose file opens but gives no
    // sound data. Returning to the start would yield nothing again, so the decoder has to give up:
    // the call returns true, and the error mark on the buffer is what ends the loop.
    EXPECT_TRUE(empty.decoder().decodeRegion(voice->buffer(), 0, 4096));
    EXPECT_TRUE(voice->buffer().hasError());
    empty.release();
}

} // namespace
} // namespace qm::test
