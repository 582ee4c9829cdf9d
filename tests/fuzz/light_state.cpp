// The light object's save-game record: a record that reads must write again, and a light
// refreshed after it must keep a volume of its own kind.
#include <cstdint>
#include <cstdlib>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/Intersection.h"
#include "scene/Light.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        qm::Light light(nullptr, nullptr, "fuzz");
        if (light.readState(in) >= 0) {
            qm::MemoryStream out;
            if (light.writeState(out) < 0)
                std::abort();
            const bool direct = (light.lightFlags() & qm::Light::kDirectLight) != 0;
            if (const qm::Intersection* bounds = light.bounds())
                if ((bounds->kind() == qm::Intersection::Box) != direct)
                    std::abort();
        }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
