/*
 * Asks the device factory what each adapter can do and builds a list of adapters, their display
 * modes and the device combinations that fit the configured minimums. enumerate goes through the
 * adapters, collects the modes first, then tries the three device types, since combinations are
 * built from those modes. Each candidate mode, back-buffer format and windowing choice is checked
 * and completed with depth formats, multisampling, vertex processing and intervals. The factory
 * pointer and the limits have to be set before enumerate is called.
 */
#include "render/DeviceEnumeration.h"

#include "core/log/Log.h"
#include "render/D3dErrorText.h"

#include <algorithm>

namespace qm {

namespace {

using gfx::Format;

// The bit counts are compared with minDepthBits and minStencilBits. The defaults of 15 and 0 admit
// the whole table; a stencil minimum of 8 leaves D24S8 alone.
struct DepthFormat {
    Format format;
    uint32_t depthBits;
    uint32_t stencilBits;
};
// The order here is the order of the depth formats in each combination.
constexpr DepthFormat kDepthFormats[] = {{Format::D16, 16, 0},   {Format::D15S1, 15, 1},  {Format::D24X8, 24, 0},
                                         {Format::D24S8, 24, 8}, {Format::D24X4S4, 24, 4}, {Format::D32, 32, 0}};
// Alpha comes first, so a mode's A8R8G8B8 combinations precede its X8R8G8B8 ones. An alpha minimum
// of 1 to 8 leaves only the first.
constexpr Format kBackBufferFormats[] = {Format::A8R8G8B8, Format::X8R8G8B8};
constexpr uint32_t kIntervals[] = {gfx::interval::Immediate, gfx::interval::Default, gfx::interval::One,
                                   gfx::interval::Two,       gfx::interval::Three,   gfx::interval::Four};

bool sameMode(const gfx::DisplayMode& a, const gfx::DisplayMode& b)
{
    return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate && a.format == b.format;
}

} // namespace

const char* DeviceEnumeration::deviceTypeName(gfx::DeviceType type)
{
    switch (type) {
    case gfx::DeviceType::Hal: return "HAL";
    case gfx::DeviceType::Ref: return "REF";
    case gfx::DeviceType::Sw: return "SW";
    default: return "--unknown--";
    }
}

// The answer is the narrowest channel, so R5G6B5 counts as 5 and R3G3B2 as 2. An unlisted format
// gives 0 and fails any minimum above that.
uint32_t DeviceEnumeration::colorChannelBits(Format f)
{
    switch (f) {
    case Format::R8G8B8: case Format::A8R8G8B8: case Format::X8R8G8B8: return 8;
    case Format::R5G6B5: case Format::X1R5G5B5: case Format::A1R5G5B5: return 5;
    case Format::A4R4G4B4: case Format::X4R4G4B4: return 4;
    case Format::R3G3B2: case Format::A8R3G3B2: return 2;
    case Format::A2B10G10R10: case Format::A2R10G10B10: return 10;
    default: return 0;
    }
}

// Formats with an X in place of alpha fall to the default: their spare bits do not count.
uint32_t DeviceEnumeration::alphaChannelBits(Format f)
{
    switch (f) {
    case Format::A8R8G8B8: case Format::A8R3G3B2: return 8;
    case Format::A1R5G5B5: return 1;
    case Format::A4R4G4B4: return 4;
    case Format::A2B10G10R10: case Format::A2R10G10B10: return 2;
    default: return 0;
    }
}

bool DeviceEnumeration::enumerate()
{
    adapters.clear();
    if (!factory)
        return Log::error("Can't initialize DirectX9");
    // Formats the caller listed beforehand stay ahead of this one, and their modes are found
    // first.
    allowedAdapterFormats.push_back(Format::X8R8G8B8);
    const uint32_t count = factory->getAdapterCount();
    bool any = false;
    for (uint32_t ordinal = 0; ordinal < count; ++ordinal) {
        AdapterInfo adapter;
        adapter.ordinal = ordinal;
        factory->getAdapterIdentifier(ordinal, 0, adapter.identifier);
        enumerateModes(adapter);
        for (size_t t = 0; t < 3; ++t) {
            enumerateDevice(adapter, adapter.devices[t], kDeviceTypes[t]);
            any = any || !adapter.devices[t].combinations.empty();
        }
        adapters.push_back(std::move(adapter));
    }
    if (!any)
        return Log::error("Can't find valid video adapters for game render");
    return true;
}

void DeviceEnumeration::enumerateModes(AdapterInfo& adapter)
{
    for (Format format : allowedAdapterFormats) {
        const uint32_t modes = factory->getAdapterModeCount(adapter.ordinal, format);
        for (uint32_t i = 0; i < modes; ++i) {
            gfx::DisplayMode mode;
            // A mode that cannot be read is passed over; the rest of the format's modes are still
            // tried.
            if (gfx::failed(factory->enumAdapterModes(adapter.ordinal, format, i, mode)))
                continue;
            if (mode.width < minWidth || mode.height < minHeight || colorChannelBits(mode.format) < minColorBits)
                continue;
            // The same mode can come up again, for example if a format is listed twice, and would
            // multiply the combinations. Modes that differ only in refresh rate are kept apart.
            const bool listed = std::any_of(adapter.modes.begin(), adapter.modes.end(),
                                            [&](const gfx::DisplayMode& m) { return sameMode(m, mode); });
            if (!listed)
                adapter.modes.push_back(mode);
        }
    }
}

void DeviceEnumeration::enumerateDevice(AdapterInfo& adapter, DeviceInfo& device, gfx::DeviceType type)
{
    device.adapter = int32_t(adapter.ordinal);
    device.type = type;
    // Zeroed first: an unavailable device type leaves nothing of another's caps behind.
    device.caps = gfx::Caps{};
    const gfx::Result r = factory->getDeviceCaps(adapter.ordinal, type, device.caps);
    if (gfx::failed(r)) {
        Log::warning("Can't get device(%i,%i) [%s] caps: %s", int(adapter.ordinal), int(type), deviceTypeName(type),
                     d3dErrorText(r));
        // A device type that is not available still gets combinations, built without asking the
        // factory. The caps are cleared again in case the failed call wrote to them.
        if (r == gfx::Result::NotAvailable) {
            device.caps = gfx::Caps{};
            addCombinations(adapter, device, false);
            return;
        }
        // These failures mark the device unusable and leave it without combinations. Other
        // failures are only logged and go on to the checked path.
        if (r == gfx::Result::OutOfVideoMemory || r == gfx::Result::InvalidDevice || r == gfx::Result::InvalidCall) {
            device.adapter = -1;
            return;
        }
    }
    addCombinations(adapter, device, true);
}

// Tries both back-buffer formats, full screen and windowed, for each mode: up to four combinations
// per mode with the default limits. With `checked` false the factory is not consulted and fixed
// choices are filled in. The adapter's modes must already be collected.
void DeviceEnumeration::addCombinations(const AdapterInfo& adapter, DeviceInfo& device, bool checked)
{
    for (const gfx::DisplayMode& mode : adapter.modes) {
        for (Format backBuffer : kBackBufferFormats) {
            if (alphaChannelBits(backBuffer) < minAlphaBits)
                continue;
            for (bool windowed : {false, true}) {
                if ((windowed && fullScreenOnly) || (!windowed && windowedOnly))
                    continue;
                if (checked
                    && gfx::failed(factory->checkDeviceType(adapter.ordinal, device.type, mode.format, backBuffer,
                                                            windowed)))
                    continue;
                DeviceCombination c;
                c.adapter = adapter.ordinal;
                c.mode = mode;
                c.type = device.type;
                c.adapterFormat = mode.format;
                c.backBufferFormat = backBuffer;
                c.windowed = windowed;
                if (!checked) {
                    c.depthFormats = {Format::D16};
                    c.multisamples = {{gfx::MultisampleType::None, 1}};
                    c.vertexProcessing = {2, 0};
                    // The caps are zero on this path, so only the default interval passes the mask
                    // test.
                    addIntervals(device, c);
                    device.combinations.push_back(std::move(c));
                } else if (fillCombination(device, c)) {
                    device.combinations.push_back(std::move(c));
                }
            }
        }
    }
}

// Completes a combination whose adapter, type, formats and windowing are already set. It returns
// false when no depth format fits, and the caller then drops the combination.
bool DeviceEnumeration::fillCombination(DeviceInfo& device, DeviceCombination& c)
{
    for (const DepthFormat& d : kDepthFormats) {
        if (d.depthBits < minDepthBits || d.stencilBits < minStencilBits)
            continue;
        // Two questions: whether the format can serve as a depth surface at all, and whether it
        // goes with this back buffer. The second is asked only if the first succeeds.
        if (gfx::succeeded(factory->checkDeviceFormat(c.adapter, c.type, c.adapterFormat, gfx::usage::DepthStencil,
                                                      gfx::ResourceType::Surface, d.format))
            && gfx::succeeded(
                factory->checkDepthStencilMatch(c.adapter, c.type, c.adapterFormat, c.backBufferFormat, d.format)))
            c.depthFormats.push_back(d.format);
    }
    if (c.depthFormats.empty())
        return false;
    for (uint32_t t = 0; t <= 16; ++t) {
        // Reset on each pass so that no count carries over from the previous type.
        uint32_t quality = 0;
        if (gfx::succeeded(factory->checkDeviceMultiSampleType(c.adapter, c.type, c.backBufferFormat, c.windowed,
                                                               gfx::MultisampleType(t), &quality)))
            c.multisamples.push_back({gfx::MultisampleType(t), quality});
    }
    // Choices run from pure hardware down to software. With both caps bits and mixed processing
    // allowed the list is 3, 2, 1, 0; without hardware transform it is just 0, even if the pure
    // bit is set.
    const uint32_t devCaps = device.caps.devCaps;
    if (devCaps & gfx::devcaps::HwTransformAndLight) {
        if (devCaps & gfx::devcaps::PureDevice)
            c.vertexProcessing.push_back(3);
        c.vertexProcessing.push_back(2);
        if (allowMixedProcessing)
            c.vertexProcessing.push_back(1);
    }
    c.vertexProcessing.push_back(0);
    addIntervals(device, c);
    return true;
}

void DeviceEnumeration::addIntervals(const DeviceInfo& device, DeviceCombination& c) const
{
    for (uint32_t interval : kIntervals) {
        const bool multiple = interval == gfx::interval::Two || interval == gfx::interval::Three
            || interval == gfx::interval::Four;
        if (c.windowed && multiple)
            continue;
        // Default is let through by comparison and needs no caps bit, so the list is never empty.
        // A windowed device that reports Immediate, One and Two gets Immediate, Default and One.
        if (interval != gfx::interval::Default && !(device.caps.presentationIntervals & interval))
            continue;
        c.intervals.push_back(interval);
    }
}

} // namespace qm
