/*
 * Decides whether creation arguments are acceptable by comparing them with the adapter
 * description, the caps and the shared CallRules. Both descriptions are held by reference, so they
 * must outlive the rules object. Target and presentation checks end in the common multisample
 * check. texture and presentation also write back defaults, so a caller must go on with the
 * changed values.
 */
#include "platform/gfx/recording/ResourceRules.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/CallRules.h"
#include "platform/gfx/recording/RecordingSurface.h"

namespace qm::gfx {

namespace {

bool listed(const std::vector<Format>& formats, Format format)
{
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

} // namespace

bool ResourceRules::lockable(Pool pool, std::uint32_t usage)
{
    // Default pool memory can be locked only when it is dynamic; the other pools need no flag.
    return pool != Pool::Default || (usage & usage::Dynamic) != 0;
}

bool ResourceRules::sizeFits(std::uint32_t width, std::uint32_t height) const
{
    return width > 0 && height > 0 && width <= caps_.maxTextureWidth && height <= caps_.maxTextureHeight;
}

// levels changes only on success. For 256x64 a request of 0 becomes 9, 9 is kept and 10 is
// refused.
Result ResourceRules::texture(std::uint32_t width, std::uint32_t height, std::uint32_t& levels, std::uint32_t usage,
                              Format format, Pool pool) const
{
    const std::uint32_t chain = fullChainLength(width, height);
    if (!sizeFits(width, height) || levels > chain)
        return Result::InvalidCall;
    if (failed(CallRules::texturePool(usage, pool)))
        return Result::InvalidCall;
    if (usage & (usage::RenderTarget | usage::DepthStencil)) {
        // With both flags set, the render target list is the one that counts.
        const auto& formats = (usage & usage::RenderTarget) ? adapter_.renderTargetFormats : adapter_.depthFormats;
        if (pool != Pool::Default || !listed(formats, format))
            return Result::InvalidCall;
    } else if (pool == Pool::Scratch ? formatLayout(format).blockBytes == 0 : !listed(adapter_.textureFormats, format)) {
        return Result::InvalidCall;
    }
    levels = levels == 0 ? chain : levels;
    return Result::Ok;
}

Result ResourceRules::buffer(std::uint32_t length, std::uint32_t usage, Pool pool) const
{
    if (length == 0 || pool == Pool::Scratch || ((usage & usage::Dynamic) && pool == Pool::Managed))
        return Result::InvalidCall;
    return Result::Ok;
}

// Quality counts from 0, so a type with 2 quality levels takes 0 and 1. Without multisampling only
// quality 0 passes.
Result ResourceRules::multisample(MultisampleType type, std::uint32_t quality) const
{
    if (type == MultisampleType::None)
        return quality == 0 ? Result::Ok : Result::InvalidCall;
    for (const MultisampleSupport& m : adapter_.multisampleTypes)
        if (m.type == type)
            return quality < m.qualityLevels ? Result::Ok : Result::InvalidCall;
    return Result::InvalidCall;
}

Result ResourceRules::renderTarget(std::uint32_t width, std::uint32_t height, Format format, MultisampleType ms,
                                   std::uint32_t quality) const
{
    if (!sizeFits(width, height) || !listed(adapter_.renderTargetFormats, format))
        return Result::InvalidCall;
    return multisample(ms, quality);
}

// Unlike a render target, the size is not held to the texture limits of the caps; it only has to
// be nonzero.
Result ResourceRules::depthStencil(std::uint32_t width, std::uint32_t height, Format format, MultisampleType ms,
                                   std::uint32_t quality) const
{
    if (width == 0 || height == 0 || !listed(adapter_.depthFormats, format))
        return Result::InvalidCall;
    return multisample(ms, quality);
}

// Values filled in stay in p even when a later check refuses it.
Result ResourceRules::presentation(PresentParameters& p) const
{
    if (p.windowed) {
        // Only the fields left at zero or Unknown come from the desktop, so a caller may give a
        // width and leave the height open.
        p.backBufferWidth = p.backBufferWidth ? p.backBufferWidth : adapter_.desktopMode.width;
        p.backBufferHeight = p.backBufferHeight ? p.backBufferHeight : adapter_.desktopMode.height;
        p.backBufferFormat = p.backBufferFormat != Format::Unknown ? p.backBufferFormat : adapter_.desktopMode.format;
    } else {
        // Full screen needs a listed mode of exactly this size. A refresh rate of 0 matches any
        // rate, and the format is not compared here but against the back buffer formats below.
        const bool modeExists = std::any_of(adapter_.modes.begin(), adapter_.modes.end(), [&p](const DisplayMode& m) {
            return m.width == p.backBufferWidth && m.height == p.backBufferHeight
                && (p.fullScreenRefreshRateInHz == 0 || m.refreshRate == p.fullScreenRefreshRateInHz);
        });
        if (!modeExists)
            return Result::InvalidCall;
    }
    // The back buffer is not counted in the video memory; only its size is bounded.
    if (const Result r = CallRules::backBufferSize(p.backBufferWidth, p.backBufferHeight); failed(r))
        return r;
    // A count of 0 means one back buffer; 1 to 3 pass and 4 is refused.
    p.backBufferCount = std::max(p.backBufferCount, 1u);
    if (p.backBufferCount > 3 || !listed(adapter_.backBufferFormats, p.backBufferFormat))
        return Result::InvalidCall;
    if (p.windowed && p.fullScreenRefreshRateInHz != 0)
        return Result::InvalidCall;
    if (p.enableAutoDepthStencil && !listed(adapter_.depthFormats, p.autoDepthStencilFormat))
        return Result::InvalidCall;
    return multisample(p.multiSampleType, p.multiSampleQuality);
}

} // namespace qm::gfx
