// Scene data files (and through them model property blocks, light records, waypoint
// records and the visibility block): any bytes are read or refused within bounds.
#include <cstdint>
#include <memory>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "scene/data/KzSceneDataInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    std::unique_ptr<qm::KzSceneDataInstance> scene;
    qm::KzSceneDataInstance::readFromStream("fuzz", in, scene);
    qm::Log::setCurrent(nullptr);
    return 0;
}
