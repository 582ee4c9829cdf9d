/*
 * Answers adapter and format queries from a list of descriptions and creates recording devices
 * from the same data. Queries that depend on a device type first go through lookup, then test the
 * description's lists, and finally pass their Result through record, which logs it and returns it
 * unchanged. The two counting calls write their transcript line directly because they return a
 * number. Queries change nothing but the transcript, while createDevice can also use up an
 * injected failure. Each device receives a new core that is given the factory's transcript.
 */
#include "platform/gfx/recording/RecordingFactory.h"

#include <algorithm>

#include "platform/gfx/recording/CallFormat.h"
#include "platform/gfx/recording/RecordingDevice.h"
#include "platform/gfx/recording/ResourceRules.h"

namespace qm::gfx {

using namespace callformat;

namespace {

// An empty list matches nothing, so a description that leaves a list empty supports no format of
// that kind.
bool listed(const std::vector<Format>& formats, Format format)
{
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// There is no separate list of adapter formats: one counts as supported when at least one display
// mode uses it. An adapter without modes therefore fails this test for every format.
bool isAdapterFormat(const AdapterDescription& a, Format format)
{
    return std::any_of(a.modes.begin(), a.modes.end(), [format](const DisplayMode& m) { return m.format == format; });
}

// Keeps "valid question, not supported" (NotAvailable) apart from the InvalidCall that lookup
// gives for a bad adapter number.
Result available(bool yes)
{
    return yes ? Result::Ok : Result::NotAvailable;
}

} // namespace

RecordingFactory::RecordingFactory(std::vector<AdapterDescription> adapters)
    : adapters_(std::move(adapters)), transcript_(std::make_shared<Transcript>())
{
}

// Overwrites any earlier setting instead of queuing behind it: a call with count 2 followed by one
// with count 1 leaves one failure, with the second code. A count of 0 cancels what is pending.
// Pass a failing code, since a success code would use up the count and skip the presentation
// rules.
void RecordingFactory::failDeviceCreation(Result code, std::uint32_t count)
{
    creationFailure_ = code;
    creationFailures_ = count;
}

Result RecordingFactory::record(const std::string& call, Result result)
{
    // The qualification is needed because the parameter named result hides the formatting function
    // of the same name.
    transcript_->add("factory." + call + " -> " + callformat::result(result));
    return result;
}

// Both outputs are usable only after Ok. InvalidCall leaves them untouched, and NotAvailable sets
// the description but leaves caps null. The pointers refer into adapters_, so they hold only while
// that vector is not modified.
Result RecordingFactory::lookup(std::uint32_t adapter, DeviceType type, const AdapterDescription*& description,
                                const Caps*& caps) const
{
    // Must come before the indexing below. With two adapters, 0 and 1 pass and 2 is refused; with
    // an empty list every number is refused.
    if (adapter >= adapters_.size())
        return Result::InvalidCall;
    description = &adapters_[adapter];
    caps = description->caps(type);
    return caps ? Result::Ok : Result::NotAvailable;
}

std::uint32_t RecordingFactory::getAdapterCount()
{
    const auto count = static_cast<std::uint32_t>(adapters_.size());
    transcript_->add("factory.getAdapterCount() -> " + std::to_string(count));
    return count;
}

Result RecordingFactory::getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier& out)
{
    const bool ok = adapter < adapters_.size();
    // On a bad adapter number the caller's struct keeps its old contents. The flags influence only
    // the transcript line.
    if (ok)
        out = adapters_[adapter].identifier;
    return record(call("getAdapterIdentifier", num(adapter), hex(flags)), ok ? Result::Ok : Result::InvalidCall);
}

std::uint32_t RecordingFactory::getAdapterModeCount(std::uint32_t adapter, Format format)
{
    // An unknown adapter answers 0, the same as an adapter with no mode in that format, because
    // the return type has no room for an error.
    std::uint32_t count = 0;
    if (adapter < adapters_.size())
        count = static_cast<std::uint32_t>(std::count_if(adapters_[adapter].modes.begin(), adapters_[adapter].modes.end(),
                                                         [format](const DisplayMode& m) { return m.format == format; }));
    transcript_->add("factory." + call("getAdapterModeCount", num(adapter), formatName(format)) + " -> "
                     + std::to_string(count));
    return count;
}

Result RecordingFactory::enumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out)
{
    Result r = Result::InvalidCall;
    if (adapter < adapters_.size()) {
        std::uint32_t seen = 0;
        for (const DisplayMode& m : adapters_[adapter].modes) {
            // The index counts only modes of the requested format, since seen++ runs only after
            // the format matches. With modes A, B, A and index 1 for format A, the first A raises
            // seen to 1, B is skipped and the third mode is returned. Swapping the two conditions
            // would break this numbering, which has to agree with getAdapterModeCount.
            if (m.format == format && seen++ == index) {
                out = m;
                r = Result::Ok;
                break;
            }
        }
    }
    return record(call("enumAdapterModes", num(adapter), formatName(format), num(index)), r);
}

Result RecordingFactory::getAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out)
{
    const bool ok = adapter < adapters_.size();
    if (ok)
        out = adapters_[adapter].desktopMode;
    return record(call("getAdapterDisplayMode", num(adapter)), ok ? Result::Ok : Result::InvalidCall);
}

Result RecordingFactory::getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out)
{
    const AdapterDescription* a = nullptr;
    const Caps* caps = nullptr;
    const Result r = lookup(adapter, type, a, caps);
    if (succeeded(r)) {
        out = *caps;
        // Set after the whole struct is copied, or the copy would overwrite it. The ordinal thus
        // follows the adapter's position in the list, whatever the description contains.
        out.adapterOrdinal = adapter;
    }
    return record(call("getDeviceCaps", num(adapter), deviceTypeName(type)), r);
}

Result RecordingFactory::checkDeviceType(std::uint32_t adapter, DeviceType type, Format adapterFormat,
                                         Format backBufferFormat, bool windowed)
{
    const AdapterDescription* a = nullptr;
    const Caps* caps = nullptr;
    Result r = lookup(adapter, type, a, caps);
    // Both formats must be supported, but they are tested independently of each other. The
    // windowed flag is logged and does not affect the answer.
    if (succeeded(r))
        r = available(isAdapterFormat(*a, adapterFormat) && listed(a->backBufferFormats, backBufferFormat));
    return record(call("checkDeviceType", num(adapter), deviceTypeName(type), formatName(adapterFormat),
                       formatName(backBufferFormat), windowed ? "1" : "0"),
                  r);
}

Result RecordingFactory::checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format adapterFormat,
                                           std::uint32_t usage, ResourceType resourceType, Format format)
{
    const AdapterDescription* a = nullptr;
    const Caps* caps = nullptr;
    Result r = lookup(adapter, type, a, caps);
    // Each branch repeats succeeded(r) so that a failed lookup falls through with its own code.
    // The order matters: when both usage bits are set, the depth list decides. Vertex and index
    // buffers without either bit reach no list and stay Ok, whatever their format.
    if (succeeded(r) && !isAdapterFormat(*a, adapterFormat))
        r = Result::NotAvailable;
    else if (succeeded(r) && (usage & usage::DepthStencil))
        r = available(listed(a->depthFormats, format));
    else if (succeeded(r) && (usage & usage::RenderTarget))
        r = available(listed(a->renderTargetFormats, format));
    else if (succeeded(r) && resourceType != ResourceType::VertexBuffer && resourceType != ResourceType::IndexBuffer)
        r = available(listed(a->textureFormats, format));
    return record(call("checkDeviceFormat", num(adapter), deviceTypeName(type), formatName(adapterFormat), hex(usage),
                       num(static_cast<std::uint32_t>(resourceType)), formatName(format)),
                  r);
}

Result RecordingFactory::checkDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format surfaceFormat,
                                                    bool windowed, MultisampleType multiSample,
                                                    std::uint32_t* qualityLevels)
{
    const AdapterDescription* a = nullptr;
    const Caps* caps = nullptr;
    Result r = lookup(adapter, type, a, caps);
    std::uint32_t levels = 0;
    // No multisampling is supported without being listed and counts as one quality level.
    if (succeeded(r) && multiSample == MultisampleType::None) {
        levels = 1;
    } else if (succeeded(r)) {
        // The loop does not stop at a match, so the last entry for a type wins if it is listed
        // twice. An entry with 0 quality levels gives the same answer as no entry, NotAvailable.
        for (const MultisampleSupport& m : a->multisampleTypes)
            if (m.type == multiSample)
                levels = m.qualityLevels;
        r = available(levels > 0);
    }
    // The pointer is optional, and its target is written only on success.
    if (succeeded(r) && qualityLevels)
        *qualityLevels = levels;
    return record(call("checkDeviceMultiSampleType", num(adapter), deviceTypeName(type), formatName(surfaceFormat),
                       windowed ? "1" : "0", num(static_cast<std::uint32_t>(multiSample))),
                  r);
}

Result RecordingFactory::checkDepthStencilMatch(std::uint32_t adapter, DeviceType type, Format adapterFormat,
                                                Format renderTargetFormat, Format depthStencilFormat)
{
    const AdapterDescription* a = nullptr;
    const Caps* caps = nullptr;
    Result r = lookup(adapter, type, a, caps);
    // Any listed depth format matches any listed render target format; there is no table of pairs.
    // The adapter format is only logged.
    if (succeeded(r))
        r = available(listed(a->depthFormats, depthStencilFormat) && listed(a->renderTargetFormats, renderTargetFormat));
    return record(call("checkDepthStencilMatch", num(adapter), deviceTypeName(type), formatName(adapterFormat),
                       formatName(renderTargetFormat), formatName(depthStencilFormat)),
                  r);
}

// The order decides when an injected failure is used up. Bad behavior flags are refused before the
// counter is touched, while bad presentation parameters are examined only once no failure is
// pending.
Result RecordingFactory::deviceChecks(const AdapterDescription& adapter, const Caps& caps, std::uint32_t behaviorFlags,
                                      PresentParameters& params)
{
    const std::uint32_t processing = behaviorFlags
        & (createflag::SoftwareVertexProcessing | createflag::HardwareVertexProcessing | createflag::MixedVertexProcessing);
    // Comparing the masked bits with each single flag demands exactly one of them. Software and
    // hardware together equal none of the three values, and neither does 0, so both cases end in
    // InvalidCall.
    const bool oneKind = processing == createflag::SoftwareVertexProcessing
        || processing == createflag::HardwareVertexProcessing || processing == createflag::MixedVertexProcessing;
    // Mixed processing counts as needing hardware as well, so only the pure software mode works on
    // caps without HwTransformAndLight.
    const bool needsHardware = processing != createflag::SoftwareVertexProcessing;
    if (!oneKind || (needsHardware && !(caps.devCaps & devcaps::HwTransformAndLight))
        || ((behaviorFlags & createflag::PureDevice) && !(caps.devCaps & devcaps::PureDevice)))
        return Result::InvalidCall;
    // With a count of 2, the next two creations that get this far return the stored code and the
    // third goes on to the presentation rules.
    if (creationFailures_ > 0) {
        --creationFailures_;
        return creationFailure_;
    }
    return ResourceRules(adapter, caps).presentation(params);
}

Result RecordingFactory::createDevice(std::uint32_t adapter, DeviceType type, void* /*focusWindow*/,
                                      std::uint32_t behaviorFlags, PresentParameters& params, std::unique_ptr<Device>& out)
{
    // Formatted before the checks because params is passed on by non-const reference. The
    // transcript then shows what the caller asked for, even if a later step adjusts the values.
    const std::string line = call("createDevice", num(adapter), deviceTypeName(type), hex(behaviorFlags), presentation(params));
    const AdapterDescription* a = nullptr;
    const Caps* caps = nullptr;
    Result r = lookup(adapter, type, a, caps);
    // A failed lookup keeps its own code and skips deviceChecks, so it does not consume an
    // injected failure.
    r = succeeded(r) ? deviceChecks(*a, *caps, behaviorFlags, params) : r;
    // Leaves out untouched, so a device the caller already holds there survives a failed creation.
    if (failed(r))
        return record(line, r);
    // A new core for each device gives each its own video memory budget, while the shared
    // transcript keeps all lines in one sequence.
    auto core = std::make_shared<RecordingCore>(transcript_, a->videoMemory);
    // A copy is needed because the ordinal must be set and the caps in the description are const
    // and reused by later calls.
    Caps deviceCaps = *caps;
    deviceCaps.adapterOrdinal = adapter;
    out = std::make_unique<RecordingDevice>(std::move(core), *a, deviceCaps, behaviorFlags, params);
    // Logged after construction, so anything the constructor writes to the transcript comes before
    // this line.
    return record(line, Result::Ok);
}

} // namespace qm::gfx
