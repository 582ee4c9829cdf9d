/*
 * Forwards a format query with the stored adapter settings; a null factory short-circuits to true.
 */
#include "platform/gfx/texture/FormatSupport.h"

namespace qm::gfx {

bool FormatSupport::supports(std::uint32_t usage, ResourceType type, Format format) const
{
    return !factory || succeeded(factory->checkDeviceFormat(adapter, deviceType, adapterFormat, usage, type, format));
}

} // namespace qm::gfx
