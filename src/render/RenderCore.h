#pragma once

#include "render/VertexDeclarationTable.h"
#include "render/DeviceStateCache.h"
#include "render/RenderEnvironment.h"
#include "render/material/MaterialEnvironment.h"
#include "platform/gfx/texture/FormatSupport.h"
#include "render/RenderList.h"
#include "render/RenderResourceManager.h"
#include "render/StillFrameOverlay.h"
#include "render/texture/TextureRegistry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace qm {

class AppPaths;
class FilePackageData;
class IniFile;
class PostProcessing;
class RenderDevice;
class RenderListScene;
class RenderTargetContext;
class ShaderSet;
class TextureHandle;
struct FrameTimeStep;

// What the frame draws: the current scene with its current camera, and the camera mode.
struct FrameView {
    RenderListScene* scene = nullptr; // the camera's scene; none without a camera
    int32_t cameraMode = 1;
    bool forcedCamera = false; // a camera command list plays
    bool hasCamera = false;    // the scene has a current camera
    TextureHandle* skyTexture = nullptr; // the current scene sky's current texture
    TextureHandle* shadowTexture = nullptr; // the current scene's shadow texture
};

// The render engine: owns what is drawn and what must be rebuilt with the device, and
// decides the order of one frame. Main thread only.
class RenderCore {
public:
    static constexpr int32_t kStillFrameSlots = 32;
    static constexpr int32_t kCameraModes = 12;
    static constexpr int32_t kStillframeMode = 6;
    static constexpr int32_t kPlayerMode = 11;
    static constexpr int32_t kFlatSceneKind = 7;

    // The game-mode tables by camera mode.
    static bool refreshes(int32_t mode);
    static bool showsScene(int32_t mode);
    static int32_t sceneKind(int32_t mode);
    // The mode the refresh and scene-kind tables are read with.
    static int32_t effectiveMode(int32_t cameraMode, bool forcedCamera);

    explicit RenderCore(RenderDevice& device);
    ~RenderCore();
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    bool initForDevice();
    bool initResources(IniFile& config);
    bool allocateRenderObjects();
    // The renderer's defaults on the device, then the states last asked for again.
    void restoreDeviceState();
    bool allocateAll(int32_t progress);
    void deallocate();
    // Unbinds the textures, stream and indices from the device.
    void unbindDeviceObjects();
    // After a re-created device: the core's objects, then (when those succeeded) every
    // referenced texture and movie. The result is that of allocateAll.
    bool restoreAfterRecreate();
    // Every texture and movie a loaded scene references, on the device; false when a texture
    // could not be made.
    bool allocateReferencedTextures();
    void updateFrame(const FrameTimeStep& frame);
    bool renderFrame();
    bool presentStillFrames();
    bool showSplash();
    void removePostEffects(bool bloom, bool depth);
    void resetBatchAndAllocationFlags();
    void releaseUnreferenced();
    void clearStillFrameSlots();
    void shutdown();
    // Draw state and shaders go to the device before a draw; then the four state flushes.
    void commitDrawState();

    void setPostProcessingState(int32_t state) { postProcessingState_ = state; }
    int32_t postProcessingState() const { return postProcessingState_; }
    bool allocated() const { return allocated_; }
    bool secondaryRender = false;
    uint32_t skyColor = 0xFF406080;

    // What the program wires in: where the frame's view comes from, the resource log switch.
    void setViewSource(std::function<FrameView()> source) { viewSource_ = std::move(source); }
    FrameView currentView() const { return viewSource_ ? viewSource_() : FrameView{}; }
    void setResourceLog(bool on) { resourceLog_ = on; }
    // The packages textures come from, and the folder of the splash picture (the program's).
    void setPackages(FilePackageData* packages) { textures_.environment().database = packages; }
    void setSplashFolder(std::string folder) { splashFolder_ = std::move(folder); }

    // Gives the render core its shader set, which loads the shader package beside the
    // program when the device is first made.
    void attachShaders(AppPaths& paths);
    ShaderSet* shaders() { return shaders_.get(); }
    RenderTargetContext& renderTargets() { return *targets_; }
    PostProcessing& postProcessing() { return *post_; }
    RenderDevice& device() { return device_; }
    DeviceStateCache& stateCache() { return stateCache_; }
    VertexDeclarationTable& declarations() { return declarations_; }
    RenderList& renderList() { return renderList_; }
    // The overlay drawn last; a neutral one until the program plugs in its own.
    void setOverlay(std::unique_ptr<StillFrameOverlay> overlay);
    StillFrameOverlay& overlay() { return *overlay_; }
    bool hasOverlay() const { return overlayPlugged_; }
    // The owner of a drawable-resource manager registers it here; null empties the slot.
    void setResourceManager(RenderResourceSlot slot, RenderResourceManager* manager);
    RenderResourceManager* resourceManager(RenderResourceSlot slot) const;
    TextureRegistry& textures() { return textures_; }
    RenderEnvironment& environment() { return environment_; }
    MaterialEnvironment& materials() { return materials_; }
    int32_t framesRendered() const { return framesRendered_; }

private:
    void drawScene(const FrameView& view);
    // What the passes read of the frame's view: scene, camera, sky texture, scene values.
    void applyViewToEnvironment(const FrameView& view);
    void runPostEffects(const FrameView& view, bool& ok);
    bool renderPostEffects();
    // Texture creation reads the device and the current video settings row.
    void syncTextureEnvironment();
    // Calls op on the managers of the given slots that are registered, in that order.
    template <typename Op>
    void forManagers(std::initializer_list<RenderResourceSlot> slots, Op op);

    RenderDevice& device_;
    bool allocated_ = false;
    int32_t postProcessingState_ = 0;
    std::array<OverlayItemHandle, kStillFrameSlots> stillFrameSlots_{};
    VertexDeclarationTable declarations_;
    RenderList renderList_;
    DeviceStateCache stateCache_;
    std::array<RenderResourceManager*, size_t(RenderResourceSlot::Count)> managers_{};
    std::unique_ptr<StillFrameOverlay> overlay_ = std::make_unique<StillFrameOverlay>();
    bool overlayPlugged_ = false;
    TextureRegistry textures_;
    RenderEnvironment environment_;
    MaterialEnvironment materials_;
    gfx::FormatSupport formats_;
    std::string splashFile_ = "splash_screen.dds";
    std::string splashFolder_;
    std::unique_ptr<ShaderSet> shaders_;
    std::unique_ptr<RenderTargetContext> targets_;
    std::unique_ptr<PostProcessing> post_;
    std::function<FrameView()> viewSource_;
    bool resourceLog_ = false;
    int32_t framesRendered_ = 0;
};

} // namespace qm
