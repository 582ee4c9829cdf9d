// The streaming thread's work: one cycle refilling the rings of 32 streaming voices (eight
// sources of 10 s stereo music, four voices each) after 50 ms of mixing. The figure is the
// thread's CPU time per second of sound, as a share of one core (the median of repeated runs
// of 40 cycles); goal: at most 5 %. Checks: the mix the cycles fed is not silent, and every
// voice was fed the whole time it played, its ring holding the file's samples from the
// voice's own start on, lap after lap, as a plain decode of the whole file gives them.
// Beside it, for reference only: the same cycles of 32 plain vorbisfile readers of the file,
// each from its voice's start, decoding as many frames as the engine's voices were fed and
// packing them to 16 bits; checked to have decoded as many frames as the engine wrote.
#include "audio/Sound.h"
#include "audio/SoundFiles.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundSystem.h"
#include "audio/SoundThread.h"
#include "audio/VorbisPcm.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "platform/os/StartupHeap.h"
#include "platform/sound/memory/MemoryOutput.h"

#include "BenchReport.h"
#include "OggReference.h"

#include <time.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int kSources = 8;
constexpr int kVoicesPerSource = 4;
constexpr uint32_t kCycleMs = 50;

// Every name serves the same file, made by qm-ogg beside this program.
class OneFile final : public SoundFiles {
public:
    explicit OneFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool exists(const char*, const char*) override { return true; }
    uint32_t countWithPrefix(const char*, const char*) override { return 0; }
    bool load(const char*, const char*, MemoryStream& out) override
    {
        out.release();
        out.write(bytes_.data(), int32_t(bytes_.size()));
        out.setPosition(0);
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> makeMusic(std::vector<int16_t>& reference)
{
    const auto bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const auto path = std::filesystem::temp_directory_path() / ("qm-bench-" + std::to_string(::getpid()) + ".ogg");
    const std::string command = (bin / "qm-ogg").string() + " --seconds 10 --channels 2 " + path.string();
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    reference = test::decodeOgg(bytes);
    return bytes;
}

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Voice {
    SoundThread* thread;
    double start; // seconds into the file
};

// The voice played at least `seconds`, is still fed ahead of its play cursor, and the latest
// lap of its ring is the file's samples at the voice's place in it.
bool fedInFull(Voice& voice, const std::vector<int16_t>& reference, double seconds)
{
    SoundBuffer& b = voice.thread->buffer();
    const sound::WaveFormat& format = voice.thread->source().decoder().waveFormat();
    return b.playing() && test::ringHoldsFile(b, format, reference, voice.start, seconds);
}

// A plain reader of the file in memory: vorbisfile over the bytes, 16-bit frames packed as the
// engine packs them.
class PlainReader {
public:
    PlainReader(const std::vector<uint8_t>& bytes, double start) : bytes_{bytes}
    {
        open_ = test::openOgg(bytes_, file_) == 0;
        if (open_) {
            const vorbis_info* info = ov_info(&file_, -1);
            channels_ = info->channels;
            open_ = ov_pcm_seek(&file_, ogg_int64_t(start * double(info->rate) + 0.5)) == 0;
        }
    }
    ~PlainReader()
    {
        if (open_)
            ov_clear(&file_);
    }
    bool open() const { return open_; }
    // Decodes `frames` frames, going back to the start at the end; the frames decoded.
    uint64_t decode(uint64_t frames)
    {
        uint64_t done = 0;
        while (open_ && done < frames) {
            float** pcm = nullptr;
            int link = 0;
            const long n = ov_read_float(&file_, &pcm, int(std::min<uint64_t>(frames - done, 4096)), &link);
            if (n <= 0) {
                open_ = n == 0 && ov_pcm_seek(&file_, 0) == 0;
                continue;
            }
            packed_.resize(size_t(n) * size_t(channels_) * 2);
            packPcm16(pcm, channels_, size_t(n), packed_.data());
            done += uint64_t(n);
        }
        return done;
    }

private:
    test::OggBytes bytes_;
    OggVorbis_File file_{};
    bool open_ = false;
    int channels_ = 2;
    std::vector<uint8_t> packed_;
};

} // namespace

int main()
{
    // The heap as the program sets it up before anything else.
    os::StartupHeap::prepare();
    std::vector<int16_t> reference;
    const std::vector<uint8_t> music = makeMusic(reference);
    if (!bench::check(!music.empty() && !reference.empty(), "qm-ogg makes the music"))
        return bench::exitCode();
    sound::MemoryOutput* output = nullptr;
    SoundSystem system;
    SoundServices services;
    services.createOutput = [&output] {
        auto o = std::make_unique<sound::MemoryOutput>();
        output = o.get();
        return std::unique_ptr<sound::Output>(std::move(o));
    };
    services.files = std::make_shared<OneFile>(music);
    services.streamingThread = false;
    system.attach(std::move(services));
    system.setSoundLog(false);
    if (!bench::check(system.start(), "the sound system starts on the memory output"))
        return bench::exitCode();
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<Voice> voices;
    for (int s = 0; s < kSources; ++s) {
        const std::string name = "music" + std::to_string(s);
        SoundSource* source = system.packages().findOrCreateSource(SOUND_CHANNEL_MUSIC, name.c_str());
        sounds.push_back(source->createSound(0, source->name(), true));
        for (int v = 0; v < kVoicesPerSource; ++v) {
            SoundThread* thread = source->createThread(false, 2.5 * v);
            if (thread && thread->buffer().play(true))
                voices.push_back({thread, 2.5 * v});
        }
    }
    bench::check(voices.size() == kSources * kVoicesPerSource, "32 streaming voices play");
    std::vector<std::unique_ptr<PlainReader>> plain;
    for (const Voice& voice : voices)
        plain.push_back(std::make_unique<PlainReader>(music, voice.start));
    bench::check(std::all_of(plain.begin(), plain.end(), [](const auto& p) { return p->open(); }),
                 "the plain readers open the music");
    const auto fedFrames = [&voices] {
        uint64_t frames = 0;
        for (const Voice& v : voices)
            frames += v.thread->buffer().writtenTotal() / v.thread->source().decoder().waveFormat().blockAlign;
        return frames;
    };
    FrameTimeStep step;
    constexpr int kCycles = 40;
    constexpr int kRepeats = 15;
    std::vector<double> shares, plainShares;
    uint64_t engineFrames = 0, plainFrames = 0;
    bool heard = false;
    for (int r = 0; r < kRepeats; ++r) {
        double busy = 0.0, plainBusy = 0.0;
        for (int c = 0; c < kCycles; ++c) {
            output->stepMilliseconds(kCycleMs);
            for (int16_t sample : output->samples())
                heard = heard || sample != 0;
            output->clearSamples();
            step.world.time += kCycleMs / 1000.0;
            const uint64_t before = fedFrames();
            const double start = threadSeconds();
            system.packages().update(step);
            busy += threadSeconds() - start;
            // The plain readers decode what the engine's voices were fed this cycle, shared out.
            const uint64_t fed = fedFrames() - before;
            engineFrames += fed;
            const double plainStart = threadSeconds();
            for (size_t v = 0; v < plain.size(); ++v)
                plainFrames += plain[v]->decode(fed / plain.size() + (v < fed % plain.size() ? 1 : 0));
            plainBusy += threadSeconds() - plainStart;
        }
        shares.push_back(busy / (kCycles * kCycleMs / 1000.0));
        plainShares.push_back(plainBusy / (kCycles * kCycleMs / 1000.0));
    }
    bench::check(heard, "the voices' mix is not silent");
    bench::check(engineFrames > 0 && plainFrames == engineFrames,
                 "the plain readers decoded the frames the engine fed (" + std::to_string(plainFrames) + " and " +
                     std::to_string(engineFrames) + ")");
    const double playedSeconds = kRepeats * kCycles * kCycleMs / 1000.0;
    for (size_t i = 0; i < voices.size(); ++i)
        bench::check(fedInFull(voices[i], reference, playedSeconds),
                     "voice " + std::to_string(i) + " was fed the file's samples from its start for the whole run");
    const bench::Spread share = bench::spreadOf(shares);
    std::printf("streaming thread: %s %% of a core for %d voices\n", bench::formatSpread(share, "%.2f", 100.0).c_str(),
                int(voices.size()));
    const bench::Spread plainShare = bench::spreadOf(plainShares);
    std::printf("plain vorbisfile readers decoding the same frames: %s %% of a core\n",
                bench::formatSpread(plainShare, "%.2f", 100.0).c_str());
    char plainFigure[64];
    std::snprintf(plainFigure, sizeof plainFigure, " (plain decode %.2f %%)", plainShare.median * 100.0);
    bench::printGoal("sound streaming 32 voices",
                     bench::formatSpread(share, "%.2f %%", 100.0) + " of a core" + plainFigure, "<= 5 % of a core",
                     share.median <= 0.05);
    for (const auto& source : system.packages().sources(SOUND_CHANNEL_MUSIC))
        while (!source->threads().empty())
            source->releaseThread(source->threads().back().get());
    sounds.clear();
    system.shutdown();
    return bench::exitCode();
}
