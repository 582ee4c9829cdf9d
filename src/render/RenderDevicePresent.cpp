// The render device's presentation parameters, texture filter tables and gamma ramp.
#include "render/RenderDevice.h"

#include "core/log/Log.h"
#include "platform/gfx/DeviceFactory.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Indexed by the row's frequency setting. Entry 0 serves rows without a choice of their own when
// the desktop frequency is 0 or above 85.
constexpr uint32_t kFrequencies[] = {60, 50, 60, 65, 70, 75, 85, 100};
// Indexed by the vSync setting, 0 to 5; presentationInterval steps down through this order, so
// reordering it changes the fallback.
constexpr uint32_t kIntervalsByVSync[] = {gfx::interval::Immediate, gfx::interval::Default, gfx::interval::One,
                                          gfx::interval::Two,       gfx::interval::Three,   gfx::interval::Four};

bool matches(const DeviceCombination& c, gfx::Format format, uint32_t width, uint32_t height, bool windowed)
{
    return c.backBufferFormat == format && c.mode.width == width && c.mode.height == height && c.windowed == windowed;
}

// Starts at the clamped setting and steps down to the first interval the combination offers. With
// vSync 3 and only One and Immediate on offer, Two is missed and One is returned. If nothing at or
// below the setting fits, the result is Default.
uint32_t presentationInterval(const DeviceCombination& c, int32_t vSync)
{
    for (int32_t i = std::clamp(vSync, 0, 5); i >= 0; --i)
        if (std::find(c.intervals.begin(), c.intervals.end(), kIntervalsByVSync[i]) != c.intervals.end())
            return kIntervalsByVSync[i];
    return gfx::interval::Default;
}

// Highest usable filter type not above the cap; bit k of `usable` marks type k.
uint32_t bestFilter(uint32_t usable, uint32_t cap)
{
    // Example: usable 7 (bits 0 to 2) with cap 3 fails on bit 3, then returns 2. Type 0 needs no
    // bit, as it is the result when the loop runs out.
    for (uint32_t f = std::min(cap, 3u); f > 0; --f)
        if (usable & (1u << f))
            return f;
    return 0;
}

} // namespace

// Turns the current video row into present_ by finding a matching combination of the chosen
// device, then rebuilds the filter tables and gamma ramp. Without a device present_ keeps its old
// values; without a matching combination it is left reset. Both cases return false.
bool RenderDevice::buildPresentParameters()
{
    const VideoSettings& row = current();
    gfx::Format format = gfx::Format::X8R8G8B8;
    uint32_t width = uint32_t(row.res_width);
    uint32_t height = uint32_t(row.res_height);
    const bool windowed = row.windowMode;
    // A window uses the desktop's format and size; the row's resolution counts only if the display
    // mode query fails.
    if (windowed) {
        gfx::DisplayMode mode;
        if (gfx::succeeded(factory_->getAdapterDisplayMode(adapterOrdinal_, mode))) {
            format = mode.format;
            width = mode.width;
            height = mode.height;
        }
    }
    uint32_t wanted = desktopFrequency_;
    // The desktop's rate is the limit only when it lies in 1 to 85 and the row names no frequency.
    // A desktop at 144 with frequency 0 therefore gives 60.
    if (wanted == 0 || wanted > 85 || row.frequency != 0) {
        wanted = kFrequencies[std::clamp(row.frequency, 0, 7)];
        Log::info("Use user frequency aim [%i]", int(wanted));
    }
    const DeviceInfo* device = chosenDevice();
    if (!device)
        return false;
    // Highest matching rate that does not exceed the wanted one: from 60, 75 and 100 with 85
    // wanted, it is 75.
    uint32_t best = 0;
    for (const DeviceCombination& c : device->combinations)
        if (matches(c, format, width, height, windowed) && c.mode.refreshRate <= wanted)
            best = std::max(best, c.mode.refreshRate);
    present_ = gfx::PresentParameters{};
    const DeviceCombination* chosen = nullptr;
    for (const DeviceCombination& c : device->combinations) {
        // Full screen needs exactly the rate found above, while a window takes the first match
        // whatever its rate.
        if (matches(c, format, width, height, windowed) && (windowed || c.mode.refreshRate == best)) {
            chosen = &c;
            break;
        }
    }
    if (!chosen)
        return false;
    const DeviceCombination& c = *chosen;
    // Detail level 0 stores 0 even if the combination lists vertex processing kinds; other levels
    // take the first one listed.
    vertexProcessing_ = row.details == 0 || c.vertexProcessing.empty() ? 0 : c.vertexProcessing.front();
    present_.windowed = windowed;
    present_.swapEffect = windowed ? gfx::SwapEffect::Copy : gfx::SwapEffect::Discard;
    present_.deviceWindow = nullptr;
    present_.backBufferCount = windowed ? 1 : 2;
    present_.fullScreenRefreshRateInHz = windowed ? 0 : c.mode.refreshRate;
    present_.presentationInterval = presentationInterval(c, row.vSync);
    present_.backBufferFormat = c.mode.format;
    present_.backBufferWidth = c.mode.width;
    present_.backBufferHeight = c.mode.height;
    present_.enableAutoDepthStencil = true;
    // Reads an end of the list without a check, so a combination must carry at least one depth
    // format.
    present_.autoDepthStencilFormat = row.bits == 1 ? c.depthFormats.back() : c.depthFormats.front();
    if (!windowed && !c.multisamples.empty()) {
        // The setting is clamped to the list: with three choices, 7 picks index 2 and -1 picks
        // index 0.
        const MultisampleChoice& m = c.multisamples[std::min(size_t(std::max(row.aa, 0)), c.multisamples.size() - 1)];
        present_.multiSampleType = m.type;
        // A count of quality levels becomes the highest zero-based level, so 4 gives 3; a count of
        // 0 stays 0.
        present_.multiSampleQuality = m.qualityCount > 0 ? m.qualityCount - 1 : 0;
    }
    applyTextureFiltering();
    Log::systemInfo("Screen [%i][%i](%i)+[%i] (AA [%i][%i]) %ix%i, %i Hz, %sbit%s", int(present_.backBufferFormat),
                    int(present_.autoDepthStencilFormat), int(present_.backBufferCount),
                    int(present_.presentationInterval), int(present_.multiSampleType),
                    int(present_.multiSampleQuality), int(present_.backBufferWidth), int(present_.backBufferHeight),
                    int(present_.fullScreenRefreshRateInHz),
                    present_.autoDepthStencilFormat == gfx::Format::D16 ? "16" : "32",
                    windowed ? ", Window mode" : "");
    return true;
}

// Works out, from the device caps and the row's texture setting, the filters for each sampler
// kind, the address modes and the anisotropy, and ends with the gamma ramp.
bool RenderDevice::applyTextureFiltering()
{
    const gfx::Caps none{};
    // An empty set of caps stands in when there are none, so the code below never reads through
    // null.
    const gfx::Caps& caps = chosenCaps() ? *chosenCaps() : none;
    namespace fc = gfx::filtercaps;
    const uint32_t f = caps.textureFilterCaps;
    // Bits 1, 2 and 3 stand for point, linear and anisotropic, the numbering bestFilter returns.
    // Bit 0 is set whatever the caps say.
    const uint32_t minSet = 1u | (f & fc::MinAnisotropic ? 8u : 0) | (f & fc::MinLinear ? 4u : 0)
        | (f & fc::MinPoint ? 2u : 0);
    const uint32_t magSet = 1u | (f & fc::MagAnisotropic ? 8u : 0) | (f & fc::MagLinear ? 4u : 0)
        | (f & fc::MagPoint ? 2u : 0);
    // Mip filtering has no anisotropic bit, so its result never exceeds 2, even with a cap of 3.
    const uint32_t mipSet = 1u | (f & fc::MipLinear ? 4u : 0) | (f & fc::MipPoint ? 2u : 0);
    maxAnisotropy_ = caps.maxAnisotropy;
    uint32_t level = 0;
    // A setting outside 0 to 2 leaves anisotropy_ as it was, and level 0 then makes all current
    // filters 0.
    switch (current().texture) {
    case 0: anisotropy_ = 1; level = 2; break;
    case 1: anisotropy_ = maxAnisotropy_ / 2; level = 3; break;
    case 2: anisotropy_ = maxAnisotropy_; level = 3; break;
    default: level = 0; break;
    }
    level = std::min(level, 3u);
    for (int32_t kind = 0; kind < 16; ++kind) {
        // The table entries of these two kinds are not written here and keep what they held.
        if (kind == 6 || kind == 9)
            continue;
        std::array<uint32_t, 3> cap{3, 3, 3}; // mip, min, mag
        if (kind == 13)
            cap = {1, 1, 1};
        else if (kind == 14)
            cap = {1, 1, 3};
        SamplerFilters& s = filters_[size_t(kind)];
        // The current filters obey the texture setting, the best ones only the kind's own cap. For
        // kind 14 at level 2, the current mag cap is min(3, 2) = 2, the best one 3.
        for (auto [triple, wantedLevel] : {std::pair{&s.current, level}, std::pair{&s.best, 3u}}) {
            (*triple)[0] = bestFilter(mipSet, std::min(cap[0], wantedLevel));
            (*triple)[1] = bestFilter(minSet, std::min(cap[1], wantedLevel));
            (*triple)[2] = bestFilter(magSet, std::min(cap[2], wantedLevel));
        }
    }
    namespace ac = gfx::addresscaps;
    const uint32_t a = caps.textureAddressCaps;
    const uint32_t clamp = a & ac::Clamp ? 3u : 1u;
    // Unsupported modes fall back: mirror to 1, border to whatever clamp resolved to, which may
    // itself be 1.
    addressModes_ = {clamp, 1u, a & ac::Mirror ? 2u : 1u, a & ac::Border ? 4u : clamp};
    buildGammaRamp(current().gamma);
    return true;
}

void RenderDevice::buildGammaRamp(float gamma)
{
    // Gamma 0 gives exponent 1, a straight ramp; 0.25 gives 0.5, which lifts entry 64 from 16448
    // to 32831. From 0.45 up the floor of 0.1 holds, keeping the exponent positive. The result
    // reaches the device in beginFrame.
    const double exponent = std::max(1.0 - 2.0 * double(gamma), 0.1);
    for (size_t i = 0; i < 256; ++i) {
        const float base = float(i) / 255.0f;
        const auto value = uint16_t(std::pow(double(base), exponent) * 65535.0);
        gammaRamp_.red[i] = gammaRamp_.green[i] = gammaRamp_.blue[i] = value;
    }
}

} // namespace qm
