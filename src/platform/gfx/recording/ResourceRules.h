#pragma once

#include <cstdint>

#include "platform/gfx/Caps.h"
#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/recording/AdapterDescription.h"

namespace qm::gfx {

// The argument rules a device applies to creation calls, from the adapter's description.
class ResourceRules {
public:
    ResourceRules(const AdapterDescription& adapter, const Caps& caps) : adapter_(adapter), caps_(caps) {}

    // INVALIDCALL for sizes, formats, pools and usages the device refuses; `levels` becomes
    // the level count of the texture (0 asks for the whole chain).
    Result texture(std::uint32_t width, std::uint32_t height, std::uint32_t& levels, std::uint32_t usage,
                   Format format, Pool pool) const;
    Result buffer(std::uint32_t length, std::uint32_t usage, Pool pool) const;
    Result renderTarget(std::uint32_t width, std::uint32_t height, Format format, MultisampleType ms,
                        std::uint32_t quality) const;
    Result depthStencil(std::uint32_t width, std::uint32_t height, Format format, MultisampleType ms,
                        std::uint32_t quality) const;
    Result multisample(MultisampleType type, std::uint32_t quality) const;
    // Checks presentation parameters and fills in what a windowed device takes from the desktop.
    Result presentation(PresentParameters& params) const;

    static bool lockable(Pool pool, std::uint32_t usage);

private:
    bool sizeFits(std::uint32_t width, std::uint32_t height) const;

    const AdapterDescription& adapter_;
    const Caps& caps_;
};

} // namespace qm::gfx
