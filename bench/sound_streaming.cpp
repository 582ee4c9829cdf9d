// The streaming thread's work: one cycle refilling the rings of 32 streaming voices (eight
// sources of 10 s stereo music, four voices each) after 50 ms of mixing. The figure is the
// thread's CPU time per second of sound, as a share of one core (the median of repeated runs
// of 40 cycles); goal: at most 5 %. Checks: the mix the cycles fed is not silent, and every
// voice was fed the whole time it played, its ring holding the file's samples from the
// voice's own start on, lap after lap, as a plain decode of the whole file gives them.
#include "audio/Sound.h"
#include "audio/SoundFiles.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundSystem.h"
#include "audio/SoundThread.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "platform/sound/memory/MemoryOutput.h"

#include "BenchReport.h"
#include "OggReference.h"

#include <time.h>
#include <unistd.h>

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
    const uint64_t played = b.playedTotal();
    if (!b.playing() || b.size == 0 || double(played) < seconds * format.avgBytesPerSec ||
        b.writtenTotal() <= played || b.writtenTotal() - played > b.size)
        return false;
    return test::ringHoldsFile(b, format, reference, voice.start);
}

} // namespace

int main()
{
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
    FrameTimeStep step;
    constexpr int kCycles = 40;
    constexpr int kRepeats = 15;
    std::vector<double> shares;
    bool heard = false;
    for (int r = 0; r < kRepeats; ++r) {
        double busy = 0.0;
        for (int c = 0; c < kCycles; ++c) {
            output->stepMilliseconds(kCycleMs);
            for (int16_t sample : output->samples())
                heard = heard || sample != 0;
            output->clearSamples();
            step.world.time += kCycleMs / 1000.0;
            const double start = threadSeconds();
            system.packages().update(step);
            busy += threadSeconds() - start;
        }
        shares.push_back(busy / (kCycles * kCycleMs / 1000.0));
    }
    bench::check(heard, "the voices' mix is not silent");
    const double playedSeconds = kRepeats * kCycles * kCycleMs / 1000.0;
    for (size_t i = 0; i < voices.size(); ++i)
        bench::check(fedInFull(voices[i], reference, playedSeconds),
                     "voice " + std::to_string(i) + " was fed the file's samples from its start for the whole run");
    const bench::Spread share = bench::spreadOf(shares);
    std::printf("streaming thread: %s %% of a core for %d voices\n", bench::formatSpread(share, "%.2f", 100.0).c_str(),
                int(voices.size()));
    bench::printGoal("sound streaming 32 voices", bench::formatSpread(share, "%.2f %%", 100.0) + " of a core",
                     "<= 5 % of a core", share.median <= 0.05);
    for (const auto& source : system.packages().sources(SOUND_CHANNEL_MUSIC))
        while (!source->threads().empty())
            source->releaseThread(source->threads().back().get());
    sounds.clear();
    system.shutdown();
    return bench::exitCode();
}
