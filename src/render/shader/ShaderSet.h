#pragma once

#include "render/shader/ShaderDefineList.h"
#include "render/shader/ShaderDrawState.h"
#include "render/shader/ShaderEngineValues.h"
#include "render/shader/ShaderVariablesMapper.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qm {

class AppPaths;
namespace gfx { class Device; }
class DeviceStateCache;
class MultyShader;
class MultyShaderDeph;
class MultyShaderDynamic20;
class MultyShaderParticle20;
class MultyShaderVertexDebug;
class MultyShaderWater20;
class MultyShaderWaterNorm20;
class ResourceContainer;
class ShaderEntry;

// The renderer's store of GPU programs: every shader comes as finished byte code from the
// shader package, numbered fixed entries and the variants of six uber-shaders. Keeps the
// engine values and the draw state that the constants read, and the current pair of
// shaders of the next draw. Main thread only.
class ShaderSet {
public:
    static constexpr int32_t kPackageNumber = 35;
    static constexpr int32_t kContainerNumber = 74;
    static constexpr const char* kContainerName = "render shaders";
    static constexpr int32_t kFixedVertexCount = 23; // entries 0..22 are loaded by number
    static constexpr int32_t kFixedPixelCount = 22;  // entries 0..21
    static constexpr int32_t kBoneLimit = 78;
    static constexpr int32_t kParticleLimit = 61;
    enum LoadKind : int32_t { LoadVertex = 0, LoadPixel = 1 };

    explicit ShaderSet(AppPaths& paths);
    ~ShaderSet();
    ShaderSet(const ShaderSet&) = delete;
    ShaderSet& operator=(const ShaderSet&) = delete;

    // The state cache the draw state and the shaders go through; its device creates the
    // shader objects.
    void setStateCache(DeviceStateCache* cache) { cache_ = cache; }
    DeviceStateCache* stateCache() const { return cache_; }
    gfx::Device* device() const;
    // What the render core calls once the device exists: the cache, the pipeline, the load.
    bool initForDevice(DeviceStateCache& cache, bool fixedFunction);
    // The shader steps of the commit before a draw: the draw state, then the shaders.
    void commit();
    // Flags every cached transform for sending again (after a vertex shader is unbound).
    static void resendTransforms(DeviceStateCache& cache);
    // The fixed-function pipeline (a fixed-function device or detail level 0) loads nothing.
    void setFixedFunction(bool on) { fixedFunction_ = on; }
    // What the frame refresh reads (the real clock and the active camera).
    void setFrameInputs(std::function<ShaderFrameInputs()> inputs) { frameInputs_ = std::move(inputs); }

    bool load();
    // Starts reading the package ahead of load() (see ResourceContainer::prefetch).
    void prefetchPackage();
    void release();
    void releaseDeviceObjects();
    bool resetFrame();
    void unbindShaders();
    void setVertexShader(int32_t number);
    void setPixelShader(int32_t number);
    void applyDrawState();
    void applyCurrentShaders();
    void refreshEngineValues();
    void setBaseDefines();

    // Sets the load kind and the profile indexes of one loading pass.
    void beginLoadPass(int32_t kind);
    int32_t loadKind() const { return loadKind_; }
    int32_t vertexProfileIndex() const { return vertexProfile_; }
    int32_t pixelProfileIndex() const { return pixelProfile_; }
    // The profile string of an index; null outside the table.
    static const char* vertexProfile(int32_t index);
    static const char* pixelProfile(int32_t index);
    const char* profileOf(int32_t kind) const;

    bool loaded() const { return loaded_; }
    // How long the last load spent reading the package (for the start-up times).
    std::chrono::steady_clock::duration packageReadTime() const { return packageReadTime_; }
    ShaderDefineList& defines() { return defines_; }
    ResourceContainer& package() { return *package_; }
    ShaderEngineValues& engineValues() { return engineValues_; }
    ShaderDrawState& drawState() { return drawState_; }
    const ShaderVariablesMapper& mapper() const { return *mapper_; }
    ShaderEntry& vertexEntry(int32_t number) { return *vertex_[size_t(number)]; }
    ShaderEntry& pixelEntry(int32_t number) { return *pixel_[size_t(number)]; }
    ShaderEntry* currentVertex() const { return currentVertex_; }
    ShaderEntry* currentPixel() const { return currentPixel_; }
    // Makes an entry current; one that was not current is sent again with all its constants.
    void makeCurrent(ShaderEntry* vertex, ShaderEntry* pixel);
    // No pair is current: the next pair made current is sent to the device again.
    void forgetCurrent();
    int32_t shaderCounter() const { return shaderCounter_; }
    int32_t countShader() { return ++shaderCounter_; }

    MultyShaderDynamic20& dynamic20() { return *dynamic20_; }
    MultyShaderWater20& water20() { return *water20_; }
    MultyShaderWaterNorm20& waterNorm20() { return *waterNorm20_; }
    MultyShaderParticle20& particle20() { return *particle20_; }
    MultyShaderVertexDebug& vertexDebug() { return *vertexDebug_; }
    MultyShaderDeph& deph() { return *deph_; }
    // In loading order: Dynamic20, Water20, WaterNorm20, VertexDebug, Deph, Particle20.
    std::vector<MultyShader*> multyShaders() const;

private:
    void setPackageName();
    bool loadPass(int32_t kind);
    void applyEntry(ShaderEntry& entry);

    AppPaths& paths_;
    int32_t loadKind_ = 0;
    int32_t vertexProfile_ = 0;
    int32_t pixelProfile_ = 0;
    ShaderDefineList defines_;
    bool loaded_ = false;
    std::chrono::steady_clock::duration packageReadTime_{};
    int32_t vendor_ = 1;
    int32_t cardClass_ = 2;
    std::unique_ptr<ResourceContainer> package_;
    ShaderDrawState drawState_;
    ShaderEngineValues engineValues_;
    std::vector<std::unique_ptr<ShaderEntry>> pixel_;
    std::vector<std::unique_ptr<ShaderEntry>> vertex_;
    std::unique_ptr<MultyShaderWater20> water20_;
    std::unique_ptr<MultyShaderWaterNorm20> waterNorm20_;
    std::unique_ptr<MultyShaderDynamic20> dynamic20_;
    std::unique_ptr<MultyShaderParticle20> particle20_;
    std::unique_ptr<MultyShaderVertexDebug> vertexDebug_;
    std::unique_ptr<MultyShaderDeph> deph_;
    int32_t shaderCounter_ = 0;
    std::unique_ptr<ShaderVariablesMapper> mapper_;
    ShaderEntry* currentPixel_ = nullptr;
    ShaderEntry* currentVertex_ = nullptr;
    DeviceStateCache* cache_ = nullptr;
    bool fixedFunction_ = false;
    bool loadTried_ = false;
    std::function<ShaderFrameInputs()> frameInputs_;
};

} // namespace qm
