/*
 * Picks a display adapter, creates the graphics device on it and brings the device back after it
 * is lost. connect comes first, because the adapter and device type it settles on are what device
 * creation uses. createDevice then drives the state machine until a device exists or the safe
 * settings have failed too. From there checkDevice is the gate before device work: it resets a
 * device that can be reset and otherwise moves recovery on by one state per call. The state, the
 * current settings row and the recreating flag are shared by these paths, and the release and
 * restore handlers let the renderer drop and rebuild its objects around them.
 */
#include "render/RenderDevice.h"

#include "core/log/Log.h"
#include "platform/gfx/BackendChoice.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/texture/TextureRequirements.h"
#include "render/D3dErrorText.h"
#include "render/DeviceStateCache.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <thread>

namespace qm {

namespace {

// Pause after each failed creation attempt, so that waiting for a lost device does not spin.
constexpr auto kCreateRetry = std::chrono::milliseconds(50);

// The safe row: the smallest mode, plain filtering, the device's default interval.
VideoSettings safeSettings()
{
    VideoSettings s;
    s.res_width = 640;
    s.res_height = 480;
    s.texture = 0;
    s.vSync = 1;
    s.details = 2;
    s.bits = 1;
    return s;
}

} // namespace

RenderDevice::RenderDevice()
{
    // Row 0 is the fallback that the safe states switch to; currentRow_ itself starts at 1.
    rows_[0] = safeSettings();
}

RenderDevice::RenderDevice(std::unique_ptr<gfx::DeviceFactory> factory) : RenderDevice()
{
    openInterface(std::move(factory));
}

RenderDevice::~RenderDevice()
{
    // Members are destroyed in reverse order of declaration, which would drop the factory before
    // the device. The explicit resets release the device first.
    device_.reset();
    factory_.reset();
}

// Takes the graphics layer and reads the desktop mode; without a layer the device is failed.
void RenderDevice::openInterface(std::unique_ptr<gfx::DeviceFactory> factory)
{
    factory_ = std::move(factory);
    // Set even when the factory is null, so connect does not replace a deliberately absent layer
    // with one from the environment.
    interfaceOpened_ = true;
    postProcessing_ = false;
    desktopFrequency_ = 0;
    gfx::DisplayMode desktop;
    if (factory_ && gfx::succeeded(factory_->getAdapterDisplayMode(0, desktop))) {
        desktopWidth_ = desktop.width;
        desktopHeight_ = desktop.height;
        desktopFrequency_ = desktop.refreshRate;
        Log::systemInfo("Detected desktop frequency %iHz", int(desktopFrequency_));
    } else {
        Log::systemError("Can't get current desktop settings");
    }
    // An unreadable desktop mode is only logged, leaving the frequency at 0; a missing factory is
    // what fails the device.
    state_ = factory_ ? kCreate : kFailed;
}

bool RenderDevice::connect()
{
    // The static engine object opens the layer here, not at construction.
    if (!interfaceOpened_)
        openInterface(gfx::createDeviceFactoryFromEnvironment());
    // The resolution list is filtered by the device type chosen here, so this order matters.
    if (!selectAdapter())
        return false;
    if (!buildResolutionList())
        return Log::error("Can't find valid resolutions for this render device");
    return true;
}

bool RenderDevice::isFixedPipeline() const
{
    // Details level 0 asks for the fixed pipeline even on an adapter that was accepted for its
    // shaders.
    return fixedPipeline_ || current().details == 0;
}

GpuBufferTarget RenderDevice::bufferTarget() const
{
    GpuBufferTarget target;
    target.device = device_.get();
    // Without a device this is false, which in turn makes dynamicInDeviceMemory true.
    target.fixedPipeline = device_ && isFixedPipeline();
    // The fixed pipeline keeps its buffers in the MANAGED pool, which refuses dynamic ones:
    // those go to system memory at once.
    target.dynamicInDeviceMemory = !target.fixedPipeline;
    return target;
}

void RenderDevice::logChosen(const AdapterInfo& adapter, const DeviceInfo& device)
{
    Log::systemInfo("Detected vs%i.0 and ps%i.0", int(gfx::shaderMajor(device.caps.vertexShaderVersion)),
                    int(gfx::shaderMajor(device.caps.pixelShaderVersion)));
    Log::systemInfo("Found Video accelerator: [%s]", adapter.identifier.description.c_str());
    Log::systemInfo("DirectX render device connected to [%i:%s]", int(adapter.ordinal),
                    DeviceEnumeration::deviceTypeName(device.type));
}

// Tries twice: first for a non-reference device with vertex and pixel shaders 2.0 or higher, if
// the details setting is above 0, then for a fixed-pipeline device on the first adapter that
// offers a usable mode.
bool RenderDevice::selectAdapter()
{
    Log::systemInfo("Find video adapter...");
    enumeration_.factory = factory_.get();
    enumeration_.minDepthBits = 16;
    enumeration_.useDepthBuffer = true;
    if (!enumeration_.enumerate())
        return Log::systemError("Can't enumerate video adapter modes");
    auto shaderModel2 = [](const DeviceInfo& d) {
        return !d.combinations.empty() && gfx::shaderMajor(d.caps.vertexShaderVersion) >= 2
            && gfx::shaderMajor(d.caps.pixelShaderVersion) >= 2;
    };
    if (current().details > 0) {
        // The configured adapter is put in front and then met again in the full list, which costs
        // a repeated test but changes no result. With adapters 0 and 1 and adapter 1 configured,
        // the order is 1, 0, 1.
        std::vector<const AdapterInfo*> order;
        for (const AdapterInfo& a : enumeration_.adapters)
            if (int32_t(a.ordinal) == current().adapter)
                order.push_back(&a);
        for (const AdapterInfo& a : enumeration_.adapters)
            order.push_back(&a);
        for (const AdapterInfo* a : order) {
            for (size_t t = 0; t < 3; ++t) {
                const DeviceInfo& d = a->devices[t];
                if (d.type == gfx::DeviceType::Ref || !shaderModel2(d))
                    continue;
                logChosen(*a, d);
                adapterOrdinal_ = a->ordinal;
                deviceType_ = d.type;
                fixedPipeline_ = false;
                lowEndCard_ = cardClass(a->identifier.description) < 2;
                return true;
            }
        }
    }
    // Reached with details at 0 or when no device passed the shader test. Only the first device
    // entry of an adapter is considered here, and the configured adapter gets no preference.
    fixedPipeline_ = true;
    floatTarget_ = false;
    Log::info("Try connect to fixed pipeline");
    for (const AdapterInfo& a : enumeration_.adapters) {
        const DeviceInfo& hal = a.devices[0];
        if (hal.combinations.empty())
            continue;
        adapterOrdinal_ = a.ordinal;
        deviceType_ = hal.type;
        Log::systemInfo("DirectX render device connected to FIXED PIPELINE adapter [%i:%s]", int(a.ordinal),
                        DeviceEnumeration::deviceTypeName(hal.type));
        return true;
    }
    Log::info("All devices failed");
    return false;
}

// The first run of four or more digits in the lower-cased description is the model number.
int32_t RenderDevice::cardClass(const std::string& description)
{
    std::string text = description;
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::string run;
    std::string digits;
    // The loop runs one step past the end so that digits closing the text are still handled as a
    // finished run.
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool digit = i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
        if (digit) {
            digits += text[i];
            continue;
        }
        if (digits.size() > 3) {
            run = digits;
            break;
        }
        digits.clear();
    }
    // No run, or one longer than four digits, gives the top class. Past this point the text is
    // exactly four digits, so stoi can neither throw nor overflow.
    if (run.size() != 4)
        return 2;
    const int n = std::stoi(run);
    if (n == 0)
        return 2;
    // In this branch 8500 gives 0, 9600 and 9800 give 1, and 9801 gives 2.
    if (text.find("ati") != std::string::npos)
        return n < 9000 ? 0 : n <= 9800 ? 1 : 2;
    // Here 5199 gives 0, 5200 and 6200 give 1, and 6201 gives 2.
    if (text.find("nvidia") != std::string::npos)
        return n > 6200 ? 2 : n >= 5200 ? 1 : 0;
    // A four-digit number with neither vendor name in the text falls into the lowest class.
    return 0;
}

// Lists the modes of every adapter, not just the chosen one, but only for devices of the chosen
// type. Returns false when nothing was found, which makes connect fail.
bool RenderDevice::buildResolutionList()
{
    resolutions_.clear();
    for (const AdapterInfo& a : enumeration_.adapters) {
        for (const DeviceInfo& d : a.devices) {
            if (d.type != deviceType_)
                continue;
            for (const DeviceCombination& c : d.combinations) {
                ResolutionEntry e;
                e.width = c.mode.width;
                e.height = c.mode.height;
                e.adapter = int32_t(a.ordinal);
                // Adapter 0 shows a bare size such as 800x600; the others get a prefix counted
                // from 1, so adapter 1 shows "2) 800x600".
                if (a.ordinal == 0)
                    std::snprintf(e.text, sizeof e.text, "%ix%i", int(e.width), int(e.height));
                else
                    std::snprintf(e.text, sizeof e.text, "%i) %ix%i", int(a.ordinal + 1), int(e.width),
                                  int(e.height));
                // Combinations that agree in size and adapter would look identical in the list, so
                // just the first is kept.
                const bool listed = std::any_of(resolutions_.begin(), resolutions_.end(), [&](const ResolutionEntry& r) {
                    return r.width == e.width && r.height == e.height && r.adapter == e.adapter
                        && std::string_view(r.text) == e.text;
                });
                if (!listed)
                    resolutions_.push_back(e);
            }
        }
    }
    // Neighbouring entries are swapped while the first is at least the second in adapter,
    // width and height; entries are distinct, so a swapped pair is settled.
    const size_t n = resolutions_.size();
    for (size_t pass = 0; pass < n; ++pass) {
        // Writing the bound as i + 1 < n avoids the unsigned wrap that n - 1 would give for an
        // empty list.
        for (size_t i = 0; i + 1 < n; ++i) {
            ResolutionEntry& a = resolutions_[i];
            ResolutionEntry& b = resolutions_[i + 1];
            // On one adapter, 800x600 before 640x480 is swapped, while 1280x720 before 1024x768
            // stays, since 720 is below 768.
            if (uint32_t(a.adapter) >= uint32_t(b.adapter) && a.width >= b.width && a.height >= b.height)
                std::swap(a, b);
        }
    }
    return !resolutions_.empty();
}

int32_t RenderDevice::findResolution(int32_t width, int32_t height) const
{
    // The adapter is not compared, so a size offered by several adapters yields the first index in
    // list order.
    for (size_t i = 0; i < resolutions_.size(); ++i)
        if (int32_t(resolutions_[i].width) == width && int32_t(resolutions_[i].height) == height)
            return int32_t(i);
    return -1;
}

// Looks the device up by ordinal and type on each call, so no pointer into the enumeration is
// stored. Null when the enumeration holds no match.
const DeviceInfo* RenderDevice::chosenDevice() const
{
    for (const AdapterInfo& a : enumeration_.adapters)
        if (a.ordinal == adapterOrdinal_)
            for (const DeviceInfo& d : a.devices)
                if (d.type == deviceType_)
                    return &d;
    return nullptr;
}

const gfx::Caps* RenderDevice::chosenCaps() const
{
    const DeviceInfo* d = chosenDevice();
    return d ? &d->caps : nullptr;
}

bool RenderDevice::createDirect3DDevice()
{
    // Callers must release the old device first; a leftover one makes the creation fail.
    if (device_)
        return Log::error("Can't create render device: already exist");
    if (!buildPresentParameters())
        return false;
    static constexpr uint32_t kProcessingFlags[] = {gfx::createflag::SoftwareVertexProcessing,
                                                    gfx::createflag::MixedVertexProcessing,
                                                    gfx::createflag::HardwareVertexProcessing,
                                                    gfx::createflag::HardwareVertexProcessing
                                                        | gfx::createflag::PureDevice};
    // The clamp keeps the index inside the four-entry table whatever vertexProcessing_ holds.
    const uint32_t flags = kProcessingFlags[std::clamp(vertexProcessing_, 0, 3)]
        | gfx::createflag::DisableDriverManagement;
    for (;;) {
        // Each attempt gets a fresh copy, so present_ keeps the values that were built.
        gfx::PresentParameters params = present_;
        const gfx::Result r = factory_->createDevice(adapterOrdinal_, deviceType_, focusWindow_, flags, params, device_);
        if (gfx::succeeded(r))
            break;
        std::this_thread::sleep_for(kCreateRetry);
        // A lost device is the one failure that is retried, with no limit on attempts; other
        // results end the creation after the pause.
        if (r != gfx::Result::DeviceLost)
            return Log::error("%s", d3dErrorText(r));
    }
    gfx::FormatSupport formats{factory_.get(), adapterOrdinal_, deviceType_, present_.backBufferFormat};
    // The check may adjust size, level count and format to what the device can do, so success
    // alone is not enough. Float targets count as supported only if all four come back as asked: a
    // 1280 wide request returned as 2048 means no. A negative answer does not fail the creation.
    uint32_t width = present_.backBufferWidth;
    uint32_t height = present_.backBufferHeight;
    uint32_t levels = 1;
    gfx::Format format = gfx::Format::A16B16G16R16F;
    floatTarget_ = gfx::succeeded(gfx::TextureRequirements::check(*device_, formats, &width, &height, &levels,
                                                                  gfx::usage::RenderTarget, &format,
                                                                  gfx::Pool::Default))
        && width == present_.backBufferWidth && height == present_.backBufferHeight && levels == 1
        && format == gfx::Format::A16B16G16R16F;
    return true;
}

bool RenderDevice::createDevice()
{
    // Creation refuses to run over an existing device, so the old one goes first.
    releaseDevice();
    state_ = kCreate;
    // Ends after at most two attempts: kCreate with the current row, then kCreateSafe with the
    // safe row, then kFailed.
    while (state_ != kFailed) {
        if (stepStateMachine()) {
            // Read after the step because a fallback may have switched current() to the safe row.
            postProcessing_ = current().pp_depth == 1 || current().pp_bloom == 1;
            return true;
        }
    }
    return false;
}

void RenderDevice::releaseDevice()
{
    // The cache lets go of the device before it is destroyed, so it is not left with a dangling
    // pointer.
    if (stateCache_)
        stateCache_->setDevice(nullptr);
    device_.reset();
}

void RenderDevice::setRecreateHandlers(std::function<void()> release, std::function<bool()> restore)
{
    releaseHandler_ = std::move(release);
    restoreHandler_ = std::move(restore);
}

void RenderDevice::releaseForRecreate()
{
    // The handler runs while the device still exists, so the renderer can release its objects
    // against a live device.
    if (releaseHandler_)
        releaseHandler_();
    releaseDevice();
}

bool RenderDevice::restoreAfterRecreate()
{
    if (restoreHandler_)
        return restoreHandler_();
    // Nothing restores the renderer: the cache at least must not believe the device holds
    // what it sent before.
    if (stateCache_)
        stateCache_->applyDefaults(current().aa > 0);
    return true;
}

// A device refuses a reset while objects of its default pool exist: everything made on it
// goes first and is made again after the reset, as after a re-creation.
bool RenderDevice::resetInPlace()
{
    // Makes checkDevice answer false if the handlers redraw, which keeps them from drawing or
    // starting a nested reset.
    recreating_ = true;
    if (releaseHandler_)
        releaseHandler_();
    gfx::PresentParameters params = present_;
    const bool reset = gfx::succeeded(device_->reset(params));
    const bool restored = reset && restoreAfterRecreate();
    recreating_ = false;
    // The next check then takes the full re-creation path. The release handler runs again there
    // with nothing restored in between, so it has to tolerate being called twice in a row.
    if (!reset)
        state_ = kLost;
    return restored;
}

bool RenderDevice::recreate(const char* failure, State onFailure)
{
    // The release and the restore report progress, which redraws: a check from there must
    // neither draw on this device nor start another re-creation.
    recreating_ = true;
    releaseForRecreate();
    bool restored = false;
    if (createDirect3DDevice()) {
        // The state tells whether a device exists, while the return value also needs the restore
        // to succeed.
        state_ = kUsable;
        restored = restoreAfterRecreate();
    } else {
        Log::error("%s", failure);
        state_ = onFailure;
    }
    recreating_ = false;
    return restored;
}

// Performs one transition per call and returns whether the device is usable after it. A lost
// device is tried with the current row, then with the safe row, and then counts as failed.
bool RenderDevice::stepStateMachine()
{
    switch (state_) {
    case kCreate:
        state_ = createDirect3DDevice() ? kUsable : kCreateSafe;
        return state_ == kUsable;
    case kCreateSafe:
        // The row index is not switched back after success, so current() refers to the safe row
        // from here on.
        currentRow_ = kSafeRow;
        state_ = createDirect3DDevice() ? kUsable : kFailed;
        return state_ == kUsable;
    case kLost:
        return recreate("Can't restore D3D device: Back to safe settings", kLostSafe);
    case kLostSafe:
        currentRow_ = kSafeRow;
        return recreate("Can't restore safe D3D device", kFailed);
    case kUsable:
        return true;
    // kFailed is final within this function: each further step logs, flushes and requests the quit
    // again.
    default:
        Log::error("Critical D3D error: Can't create D3D Device");
        Log::current().flush(true);
        if (quitRequest_)
            quitRequest_();
        return false;
    }
}

bool RenderDevice::checkDevice()
{
    // The release and restore handlers can end up here through a redraw while the device is being
    // replaced.
    if (recreating_)
        return false;
    if (device_ && state_ == kUsable) {
        const gfx::Result r = device_->testCooperativeLevel();
        if (gfx::succeeded(r))
            return true;
        // DeviceNotReset means the device can be reset now, so it is kept. Other failures mark it
        // lost, and the next call begins the re-creation.
        if (r == gfx::Result::DeviceNotReset)
            return resetInPlace();
        state_ = kLost;
        return false;
    }
    // Answers false even when the step succeeds, so the caller skips this round and the next call
    // tests the new device.
    stepStateMachine();
    return false;
}

} // namespace qm
