// The light-set and sky source texts: any text parses without reading outside it.
#include <cstdint>
#include <string_view>

#include "core/log/Log.h"
#include "scene/LightSetSource.h"
#include "scene/sky/SkySource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qm::LightSet set;
    qm::parseLightSetSource(text, set);
    qm::KzSkyDataInstance sky;
    std::string error;
    qm::parseSkySource(text, "fuzz", sky, error);
    qm::Log::setCurrent(nullptr);
    return 0;
}
