// Saved particle layers (emitter block and particle records): any bytes are read or
// refused within bounds; what was read saves and loads back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleSimulation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::KzParticleData effect;
    effect.layers.resize(1);
    qm::ParticleOwnerState owner;
    qm::ParticleSimulation layer(effect, 0);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (layer.loadState(in, owner) >= 0) {
        if (owner.liveCount != int32_t(layer.particles().size()))
            std::abort();
        // Unused bytes come back as zeros, so compare the second save with the first.
        qm::MemoryStream out(true);
        const int32_t written = layer.saveState(out);
        qm::ParticleSimulation copy(effect, 0);
        qm::ParticleOwnerState copyOwner;
        qm::MemoryStream back(out.data(), written);
        qm::MemoryStream again(true);
        if (written <= 0 || copy.loadState(back, copyOwner) != written || copy.saveState(again) != written ||
            std::memcmp(again.data(), out.data(), size_t(written)) != 0)
            std::abort();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
