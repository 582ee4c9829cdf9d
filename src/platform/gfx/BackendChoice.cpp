/*
 * Picks the device factory from the environment. An unset or empty QM_GFX counts as "opengl"; the
 * fixed-function recording card is built here, and other names go to createDeviceFactory, whose
 * null is reported as an unknown backend. A requested transcript is set up before the factory is
 * returned, and failure there drops the factory.
 */
#include "platform/gfx/BackendChoice.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/gfx/recording/RecordingFactory.h"

namespace qm::gfx {

std::unique_ptr<DeviceFactory> createDeviceFactoryFromEnvironment()
{
    const char* value = std::getenv("QM_GFX");
    const std::string_view name = value && *value ? value : "opengl";
    std::unique_ptr<DeviceFactory> factory;
    if (name == "recording-fixed")
        factory = std::make_unique<RecordingFactory>(std::vector{AdapterDescription::fixedFunctionCard()});
    else
        factory = createDeviceFactory(name);
    if (!factory) {
        std::fprintf(stderr, "QM_GFX: unknown backend \"%.*s\" (choices: opengl, recording, recording-fixed)\n",
                     static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    const char* transcript = std::getenv("QM_GFX_TRANSCRIPT");
    // The cast gives null for other backends, so QM_GFX_TRANSCRIPT has no effect on them.
    auto* recording = dynamic_cast<RecordingFactory*>(factory.get());
    if (recording && transcript && *transcript && !recording->transcript().writeTo(transcript)) {
        std::fprintf(stderr, "QM_GFX_TRANSCRIPT: cannot write %s\n", transcript);
        return nullptr;
    }
    return factory;
}

} // namespace qm::gfx
