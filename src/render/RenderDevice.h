#pragma once

#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/Records.h"
#include "render/DeviceEnumeration.h"
#include "render/FramePacer.h"
#include "render/FrameShots.h"
#include "render/GpuBufferTarget.h"
#include "render/VideoSettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qm {

class DeviceStateCache;

namespace gfx {
class Device;
class DeviceFactory;
} // namespace gfx

// One entry of the resolution list: a mode of one adapter and its menu text.
struct ResolutionEntry {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t adapter = 0;
    char text[128] = {};
};

// Filters of one sampler kind: {mip, min, mag} for the texture setting and for the best level.
struct SamplerFilters {
    std::array<uint32_t, 3> current{2, 2, 2};
    std::array<uint32_t, 3> best{2, 2, 2};
};

// The one graphics device of the program: adapter choice, presentation, the six-state machine
// that keeps the device usable, frames, the 5:4 viewport, the gamma ramp and the filter tables
// texture binding reads. Main thread only.
class RenderDevice {
public:
    enum State : int32_t { kCreate, kCreateSafe, kLost, kLostSafe, kUsable, kFailed };
    static constexpr int32_t kSafeRow = 0;

    // The factory comes from the environment when connect first needs it.
    RenderDevice();
    // A given factory (none: no graphics layer, the device fails).
    explicit RenderDevice(std::unique_ptr<gfx::DeviceFactory> factory);
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Chooses the adapter and builds the resolution list; before the window opens.
    bool connect();
    // Creates the device from the current row, falling back to the safe row.
    bool createDevice();
    // First step of every device operation: usable now, or the state machine is stepped.
    // While a re-creation runs (its release and restore may redraw) the answer is not usable.
    bool checkDevice();
    bool beginFrame();
    bool endSceneForPostEffects();
    bool beginAfterPostEffects();
    bool endSceneAndPresent();
    bool setViewport(bool clear);
    bool setClipPlane(const float* plane);
    bool isFixedPipeline() const;
    // What vertex and index buffers are created on: the device, the fixed-pipeline pools and
    // whether dynamic buffers may live in device memory.
    GpuBufferTarget bufferTarget() const;
    bool applyTextureFiltering();
    void buildGammaRamp(float gamma);
    int32_t findResolution(int32_t width, int32_t height) const;
    // Releases the device after the render core's device data (the main loop's release).
    void releaseDevice();

    // The 5:4 picture inside a back buffer.
    static gfx::Viewport fitViewportToAspect(uint32_t width, uint32_t height);
    // 0..2 from the adapter description's model number and vendor.
    static int32_t cardClass(const std::string& description);

    // What the program wires in: the quit request of state 5, the render core's release and
    // restore around a re-creation, the state cache that the clip plane marks, the window.
    void setQuitRequest(std::function<void()> request) { quitRequest_ = std::move(request); }
    void requestQuit()
    {
        if (quitRequest_)
            quitRequest_();
    }
    void setRecreateHandlers(std::function<void()> release, std::function<bool()> restore);
    void setStateCache(DeviceStateCache* cache) { stateCache_ = cache; }
    void setFocusWindow(void* window) { focusWindow_ = window; }
    // Frames are paced to the refresh rate when the device does not wait for the display.
    void setFramePacing(bool on) { pacing_ = on; }
    // Presented frames written as images (tests).
    void setFrameShots(FrameShots shots) { shots_ = std::move(shots); }

    bool hasDevice() const { return device_ != nullptr; }
    gfx::Device* device() const { return device_.get(); }
    gfx::DeviceFactory* factory() const { return factory_.get(); }
    int32_t state() const { return state_; }
    bool postProcessing() const { return postProcessing_; }
    // The post-processing flag from the current row, as the device creation sets it.
    void refreshPostProcessing() { postProcessing_ = current().pp_depth == 1 || current().pp_bloom == 1; }
    VideoSettings& row(int32_t index) { return rows_[size_t(index)]; }
    VideoSettings& current() { return rows_[size_t(currentRow_)]; }
    const VideoSettings& current() const { return rows_[size_t(currentRow_)]; }
    int32_t currentRowIndex() const { return currentRow_; }
    bool fixedPipelineFlag() const { return fixedPipeline_; }
    bool lowEndCard() const { return lowEndCard_; }
    bool floatTargets() const { return floatTarget_; }
    uint32_t desktopWidth() const { return desktopWidth_; }
    uint32_t desktopHeight() const { return desktopHeight_; }
    uint32_t desktopFrequency() const { return desktopFrequency_; }
    const std::vector<ResolutionEntry>& resolutions() const { return resolutions_; }
    const gfx::PresentParameters& presentParameters() const { return present_; }
    const DeviceEnumeration& enumeration() const { return enumeration_; }
    uint32_t adapterOrdinal() const { return adapterOrdinal_; }
    gfx::DeviceType deviceType() const { return deviceType_; }
    const SamplerFilters& samplerFilters(int32_t kind) const { return filters_[size_t(kind)]; }
    uint32_t anisotropy() const { return anisotropy_; }
    uint32_t addressSubstitute(int32_t mode) const { return addressModes_[size_t(mode)]; }
    const gfx::GammaRamp& gammaRamp() const { return gammaRamp_; }

private:
    void openInterface(std::unique_ptr<gfx::DeviceFactory> factory);
    bool selectAdapter();
    bool buildResolutionList();
    bool buildPresentParameters();
    bool createDirect3DDevice();
    bool stepStateMachine();
    void releaseForRecreate();
    bool restoreAfterRecreate();
    bool resetInPlace();
    bool recreate(const char* failure, State onFailure);
    const DeviceInfo* chosenDevice() const;
    const gfx::Caps* chosenCaps() const;
    void logChosen(const AdapterInfo& adapter, const DeviceInfo& device);

    bool postProcessing_ = false;
    int32_t state_ = kCreate;
    uint32_t desktopWidth_ = 0;
    uint32_t desktopHeight_ = 0;
    uint32_t desktopFrequency_ = 0;
    std::array<VideoSettings, 3> rows_;
    int32_t currentRow_ = 1;

    DeviceEnumeration enumeration_;
    uint32_t adapterOrdinal_ = 0;
    gfx::DeviceType deviceType_ = gfx::DeviceType::Hal;
    gfx::PresentParameters present_;
    bool fixedPipeline_ = false;
    bool lowEndCard_ = false;
    bool floatTarget_ = false;
    std::unique_ptr<gfx::Device> device_;
    int32_t vertexProcessing_ = 0;
    std::vector<ResolutionEntry> resolutions_;
    std::array<SamplerFilters, 16> filters_;
    uint32_t anisotropy_ = 1;
    uint32_t maxAnisotropy_ = 0;
    std::array<uint32_t, 4> addressModes_{3, 1, 2, 4};
    gfx::GammaRamp gammaRamp_;

    std::unique_ptr<gfx::DeviceFactory> factory_;
    bool interfaceOpened_ = false;
    void* focusWindow_ = nullptr;
    DeviceStateCache* stateCache_ = nullptr;
    std::function<void()> quitRequest_;
    std::function<void()> releaseHandler_;
    std::function<bool()> restoreHandler_;
    bool recreating_ = false;
    bool pacing_ = true;
    FramePacer pacer_;
    FrameShots shots_;
};

} // namespace qm
