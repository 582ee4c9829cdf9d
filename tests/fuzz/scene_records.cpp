// One record of the scene formats, chosen by the first byte: a waypoint (binary or
// text), a light, a visibility save state or a sky file. A record that reads back
// must write again.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/light/KzLight.h"
#include "scene/pvs/ScenePvs.h"
#include "scene/sky/KzSkyDataInstance.h"
#include "scene/waypoint/KzPose.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data + 1), int32_t(size - 1));
    qm::MemoryStream out;
    switch (data[0] % 5) {
    case 0: {
        std::unique_ptr<qm::KzPose> waypoint;
        if (qm::KzPose::readBinary(in, waypoint) >= 0 && waypoint && qm::KzPose::writeBinary(out, *waypoint) < 0)
            std::abort();
        break;
    }
    case 1: {
        std::unique_ptr<qm::KzPose> waypoint;
        while (qm::KzPose::readText(in, "fuzz", waypoint) >= 0)
            if (!waypoint || qm::KzPose::writeText(out, *waypoint) < 0)
                std::abort();
        break;
    }
    case 2: {
        std::unique_ptr<qm::KzLight> light;
        if (qm::KzLight::readBinary(in, light) >= 0 && light && qm::KzLight::writeBinary(out, *light) < 0)
            std::abort();
        break;
    }
    case 3: {
        qm::ScenePvs pvs;
        if (pvs.readState(in) >= 0 && pvs.writeState(out) < 0)
            std::abort();
        break;
    }
    default: {
        std::unique_ptr<qm::KzSkyDataInstance> sky;
        qm::KzSkyDataInstance::readFromStream("fuzz", in, sky);
        break;
    }
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
