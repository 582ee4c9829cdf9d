// Fuzz harness for the saved state of a sound: any bytes read as the record that follows the
// object record (3D parameters, flags, volume, name, envelope, events), then, when the read
// succeeds, written again and read back into a second sound.
#include "audio/Sound.h"
#include "audio/SoundFiles.h"
#include "audio/SoundPackages.h"
#include "audio/SoundSource.h"
#include "audio/SoundSystem.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using namespace qm;

// Every name exists; nothing is ever loaded, since the harness never connects a sound.
class AnyFile final : public SoundFiles {
public:
    bool exists(const char*, const char*) override { return true; }
    uint32_t countWithPrefix(const char*, const char*) override { return 0; }
    bool load(const char*, const char*, MemoryStream&) override { return false; }
};

struct Harness {
    SoundSystem system;
    SoundSource* source = nullptr;

    Harness()
    {
        SoundServices services;
        services.files = std::make_shared<AnyFile>();
        services.streamingThread = false;
        system.attach(std::move(services));
        system.setSoundLog(false);
        source = system.packages().findOrCreateSource(0, "fuzz");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    if (size > (1u << 16))
        return 0;
    Log log;
    Log::setCurrent(&log);
    auto sound = harness.source->createSound(0, "fuzz", false);
    MemoryStream in;
    in.write(data, int32_t(size));
    in.setPosition(0);
    if (sound && sound->readState(in) >= 0) {
        MemoryStream out;
        const int32_t written = sound->writeState(out);
        out.setPosition(0);
        auto copy = harness.source->createSound(0, "copy", false);
        if (written < 0 || copy->readState(out) != written)
            std::abort();
    }
    Log::setCurrent(nullptr);
    return 0;
}
