// A particle object's save record read against a one-layer effect: a record that reads must
// leave the object unpushed, write again, read back into another object and write the same
// bytes; the loaded layers then step and test their view within their arrays.
#include "SceneObjectWorld.h"
#include "core/log/Log.h"
#include "objects/ObjectRepository.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    static qm::fuzz::SceneObjectWorld world;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        std::unique_ptr<qm::Particle> particle = world.particle(nullptr);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (particle->readState(in) >= 0) {
            if (particle->flags() & qm::Particle::kPushed)
                std::abort();
            qm::MemoryStream out(true);
            const int32_t written = particle->writeState(out);
            if (written <= 0)
                std::abort();
            std::unique_ptr<qm::Particle> again = world.particle(nullptr);
            qm::MemoryStream back(out.data(), written);
            qm::MemoryStream check(true);
            if (again->readState(back) != written || again->writeState(check) != written ||
                std::memcmp(check.data(), out.data(), size_t(written)) != 0)
                std::abort();
            qm::FrameTimeStep step;
            world.particleHost.captureTime(step, 0.05);
            for (auto& layer : again->layers()) {
                layer->update(step);
                layer->testVisibility();
                layer->updateBounds();
            }
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    qm::Log::setCurrent(nullptr);
    return 0;
}
