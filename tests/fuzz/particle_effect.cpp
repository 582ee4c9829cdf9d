// Particle effects (".effect"): any bytes are read or refused within bounds; what was
// read writes out and reads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/particle/KzParticleData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    std::unique_ptr<qm::KzParticleData> effect;
    if (qm::KzParticleData::readFromStream(in, effect) >= 0) {
        if (!effect)
            std::abort();
        // Texts are cut at their first zero and frame counts lifted to 1, so the bytes
        // written need not be the bytes read; written again they must not change.
        qm::MemoryStream out(true);
        const int32_t written = effect->write(out);
        if (written <= 0)
            std::abort();
        qm::MemoryStream back(out.data(), written);
        std::unique_ptr<qm::KzParticleData> copy;
        qm::MemoryStream again(true);
        if (qm::KzParticleData::readFromStream(back, copy) != written || copy->write(again) != written ||
            std::memcmp(again.data(), out.data(), size_t(written)) != 0)
            std::abort();
    } else if (effect) {
        std::abort();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
