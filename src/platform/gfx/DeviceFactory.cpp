/*
 * Maps a backend name to a new factory; the match is exact and case-sensitive, and the caller owns
 * the result.
 */
#include "platform/gfx/DeviceFactory.h"

#include "platform/gfx/gl/GlFactory.h"
#include "platform/gfx/recording/RecordingFactory.h"

namespace qm::gfx {

std::unique_ptr<DeviceFactory> createDeviceFactory(std::string_view name)
{
    if (name == "recording")
        return std::make_unique<RecordingFactory>();
    if (name == "opengl")
        return std::make_unique<GlFactory>();
    return nullptr;
}

} // namespace qm::gfx
