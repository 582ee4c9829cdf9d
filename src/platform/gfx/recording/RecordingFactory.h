/*
 * Declares the factory that tests use in place of a real graphics runtime. Adapter data is fixed
 * at construction, the query methods read it, and createDevice passes it on to the device it
 * builds. The transcript and the pending creation failures are the state that changes between
 * calls.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/recording/AdapterDescription.h"
#include "platform/gfx/recording/Transcript.h"

namespace qm::gfx {

// Enumerates the adapters it was given and creates RecordingDevices; its calls and those of
// its devices go to one transcript, the factory's lines prefixed "factory.".
class RecordingFactory final : public DeviceFactory {
public:
    // Without an argument there is a single adapter, number 0. An empty vector is accepted too and
    // yields a factory that reports no adapters.
    explicit RecordingFactory(std::vector<AdapterDescription> adapters = {AdapterDescription::shaderModel2Card()});

    // The reference stays valid as long as the factory exists, because the transcript is created
    // once and not replaced.
    Transcript& transcript() { return *transcript_; }
    const Transcript& transcript() const { return *transcript_; }
    // The next `count` device creations answer `code`.
    void failDeviceCreation(Result code, std::uint32_t count = 1);

    std::uint32_t getAdapterCount() override;
    Result getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier& out) override;
    std::uint32_t getAdapterModeCount(std::uint32_t adapter, Format format) override;
    Result enumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out) override;
    Result getAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) override;
    Result getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out) override;
    Result checkDeviceType(std::uint32_t adapter, DeviceType type, Format adapterFormat, Format backBufferFormat,
                           bool windowed) override;
    Result checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format adapterFormat, std::uint32_t usage,
                             ResourceType resourceType, Format format) override;
    // qualityLevels may be null when the caller only wants the yes or no answer.
    Result checkDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format surfaceFormat, bool windowed,
                                      MultisampleType multiSample, std::uint32_t* qualityLevels) override;
    Result checkDepthStencilMatch(std::uint32_t adapter, DeviceType type, Format adapterFormat, Format renderTargetFormat,
                                  Format depthStencilFormat) override;
    // On success any device already held in out is destroyed and replaced.
    Result createDevice(std::uint32_t adapter, DeviceType type, void* focusWindow, std::uint32_t behaviorFlags,
                        PresentParameters& params, std::unique_ptr<Device>& out) override;

private:
    Result record(const std::string& call, Result result);
    // The adapter and the caps of its device type; INVALIDCALL or NOTAVAILABLE when missing.
    Result lookup(std::uint32_t adapter, DeviceType type, const AdapterDescription*& description, const Caps*& caps) const;
    // Not const because it counts down the injected failures.
    Result deviceChecks(const AdapterDescription& adapter, const Caps& caps, std::uint32_t behaviorFlags,
                        PresentParameters& params);

    std::vector<AdapterDescription> adapters_;
    // Shared rather than owned outright because it is also handed to the core of each device,
    // which can then keep it alive beyond the factory.
    std::shared_ptr<Transcript> transcript_;
    // Read only while creationFailures_ is above 0, so this initial Ok is not used as an answer.
    Result creationFailure_ = Result::Ok;
    std::uint32_t creationFailures_ = 0;
};

} // namespace qm::gfx
