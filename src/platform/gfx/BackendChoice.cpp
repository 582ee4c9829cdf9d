#include "platform/gfx/BackendChoice.h"

#include <cstdlib>
#include <string_view>

#include "platform/gfx/recording/RecordingFactory.h"

namespace qm::gfx {

std::unique_ptr<DeviceFactory> createDeviceFactoryFromEnvironment()
{
    const char* value = std::getenv("QM_GFX");
    const std::string_view name = value && *value ? value : "opengl";
    if (name == "recording-fixed")
        return std::make_unique<RecordingFactory>(std::vector{AdapterDescription::fixedFunctionCard()});
    return createDeviceFactory(name);
}

} // namespace qm::gfx
