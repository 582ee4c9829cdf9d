// Fuzz harness for the Ogg Vorbis reading path: any bytes as a sound file of the music
// channel, opened through the memory callbacks, decoded into a looping ring and refilled by
// a few streaming cycles.
#include "audio/Sound.h"
#include "audio/SoundFiles.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundSystem.h"
#include "audio/SoundThread.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "platform/sound/memory/MemoryOutput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace qm;

class FuzzFile final : public SoundFiles {
public:
    std::vector<uint8_t> bytes;
    bool exists(const char*, const char*) override { return true; }
    uint32_t countWithPrefix(const char*, const char*) override { return 0; }
    bool load(const char*, const char*, MemoryStream& out) override
    {
        out.release();
        if (bytes.empty())
            return false;
        out.write(bytes.data(), int32_t(bytes.size()));
        out.setPosition(0);
        return true;
    }
};

struct Harness {
    std::shared_ptr<FuzzFile> file = std::make_shared<FuzzFile>();
    sound::MemoryOutput* output = nullptr;
    SoundSystem system;

    Harness()
    {
        SoundServices services;
        services.createOutput = [this] {
            auto o = std::make_unique<sound::MemoryOutput>();
            output = o.get();
            return std::unique_ptr<sound::Output>(std::move(o));
        };
        services.files = file;
        services.streamingThread = false;
        system.attach(std::move(services));
        system.setSoundLog(false);
        system.start();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size > (1u << 20))
        return 0;
    // A log of this input only, so that a long run does not pile up messages.
    Log log;
    Log::setCurrent(&log);
    harness.file->bytes.assign(data, data + size);
    SoundSource* source = harness.system.packages().findOrCreateSource(SOUND_CHANNEL_MUSIC, "fuzz");
    auto sound = source->createSound(0, "fuzz", true);
    if (SoundThread* thread = source->createThread(false, 0.0)) {
        thread->buffer().play(true);
        FrameTimeStep step;
        for (int i = 0; i < 4; ++i) {
            harness.output->stepMilliseconds(250);
            harness.output->clearSamples();
            harness.system.packages().update(step);
        }
        source->releaseThread(thread);
    }
    sound.reset();
    source->release();
    Log::setCurrent(nullptr);
    return 0;
}
