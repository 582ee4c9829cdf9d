#pragma once

#include "platform/gfx/Device.h"
#include "platform/gfx/DeviceFactory.h"

#include <cstdint>
#include <memory>

namespace qm::gfx {

// A device that passes every call to the backend's device and counts the allocations the
// backend makes inside them and the time they take, so a benchmark can tell the engine's
// own allocations and time apart. Its vertex buffers count their locks so too. In the
// factory's untimed modes it counts the calls instead, and while tallying it passes none of
// a frame's calls on (see CountingFactory::Mode).
class CountingDevice final : public Device {
public:
    explicit CountingDevice(std::unique_ptr<Device> inner)
        : inner_(std::move(inner))
    {
    }

    Result testCooperativeLevel() override;
    Result reset(PresentParameters& params) override;
    Result beginScene() override;
    Result endScene() override;
    Result present(const Rect* source, const Rect* dest) override;
    Result getDeviceCaps(Caps& out) override;
    std::uint32_t getAvailableTextureMem() override;
    Result setViewport(const Viewport& viewport) override;
    Result getViewport(Viewport& out) override;
    Result clear(
        std::span<const Rect> rects, std::uint32_t flags, Color color, float z, std::uint32_t stencil) override;
    void setGammaRamp(std::uint32_t swapChain, std::uint32_t flags, const GammaRamp& ramp) override;
    void getGammaRamp(std::uint32_t swapChain, GammaRamp& out) override;
    Result setClipPlane(std::uint32_t index, const float plane[4]) override;
    Result getClipPlane(std::uint32_t index, float plane[4]) override;
    Result setRenderState(RenderState state, std::uint32_t value) override;
    Result getRenderState(RenderState state, std::uint32_t& value) override;
    Result setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) override;
    Result getSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t& value) override;
    Result setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override;
    Result getTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t& value) override;
    Result setTransform(TransformSlot slot, const Matrix& matrix) override;
    Result getTransform(TransformSlot slot, Matrix& out) override;
    Result setLight(std::uint32_t index, const Light& light) override;
    Result getLight(std::uint32_t index, Light& out) override;
    Result lightEnable(std::uint32_t index, bool enable) override;
    Result getLightEnable(std::uint32_t index, bool& out) override;
    Result setMaterial(const Material& material) override;
    Result getMaterial(Material& out) override;
    Result createVertexShader(std::span<const std::uint32_t> code, Ref<VertexShader>& out) override;
    Result createPixelShader(std::span<const std::uint32_t> code, Ref<PixelShader>& out) override;
    Result setVertexShader(VertexShader* shader) override;
    Result setPixelShader(PixelShader* shader) override;
    Result setVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    Result getVertexShaderConstantF(std::uint32_t start, float* data, std::uint32_t count) override;
    Result setVertexShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count) override;
    Result getVertexShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count) override;
    Result setVertexShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count) override;
    Result getVertexShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count) override;
    Result setPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    Result getPixelShaderConstantF(std::uint32_t start, float* data, std::uint32_t count) override;
    Result setPixelShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count) override;
    Result getPixelShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count) override;
    Result setPixelShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count) override;
    Result getPixelShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count) override;
    Result createVertexDeclaration(std::span<const VertexElement> elements, Ref<VertexDeclaration>& out) override;
    Result setVertexDeclaration(VertexDeclaration* declaration) override;
    Result createVertexBuffer(
        std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool, Ref<VertexBuffer>& out) override;
    Result createIndexBuffer(
        std::uint32_t length, std::uint32_t usage, Format format, Pool pool, Ref<IndexBuffer>& out) override;
    Result setStreamSource(
        std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride) override;
    Result setIndices(IndexBuffer* buffer) override;
    Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    Result drawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
        std::uint32_t numVertices, std::uint32_t startIndex, std::uint32_t primitiveCount) override;
    Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
        Format format, Pool pool, Ref<Texture>& out) override;
    Result createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
        Ref<CubeTexture>& out) override;
    Result setTexture(std::uint32_t stage, BaseTexture* texture) override;
    Result createRenderTarget(std::uint32_t width, std::uint32_t height, Format format, MultisampleType multiSample,
        std::uint32_t quality, bool lockable, Ref<Surface>& out) override;
    Result createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
        MultisampleType multiSample, std::uint32_t quality, bool discard, Ref<Surface>& out) override;
    Result createOffscreenPlainSurface(
        std::uint32_t width, std::uint32_t height, Format format, Pool pool, Ref<Surface>& out) override;
    Result getBackBuffer(std::uint32_t swapChain, std::uint32_t index, Surface*& out) override;
    Result setRenderTarget(std::uint32_t index, Surface* target) override;
    Result getRenderTarget(std::uint32_t index, Surface*& out) override;
    Result setDepthStencilSurface(Surface* surface) override;
    Result getDepthStencilSurface(Surface*& out) override;
    Result stretchRect(
        Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect, TextureFilter filter) override;
    Result getRenderTargetData(Surface* renderTarget, Surface* dest) override;
    Result getFrontBufferData(std::uint32_t swapChain, Surface* dest) override;
    Result updateTexture(BaseTexture* source, BaseTexture* dest) override;

private:
    std::unique_ptr<Device> inner_;
};

// The factory whose devices count so; its own calls count too.
class CountingFactory final : public DeviceFactory {
public:
    explicit CountingFactory(std::unique_ptr<DeviceFactory> inner)
        : inner_(std::move(inner))
    {
    }
    // Allocations made inside the backend's calls since the program started.
    static uint64_t allocationsInside();
    // Seconds spent inside the backend's calls since the program started.
    static double secondsInside();
    // The backend's outermost calls timed since the program started.
    static uint64_t callsInside();
    // What timing one call costs by itself (two clock reads and the sums): the seconds of it
    // that fall inside the timed span and so count as the backend's, and those outside it,
    // which a caller's own time would take in. Medians over empty calls; the counts are kept.
    struct BracketCost {
        double inside = 0.0;
        double outside = 0.0;
    };
    static BracketCost bracketCost();

    // How the devices take calls. Timed (the default): each is passed on to the backend, timed
    // and its allocations counted. Passed: each is passed on and counted in the tally.
    // Tallied: each is counted in the tally, and a frame's calls (states, bindings, shader
    // constants, draws, scene begin and end, present, vertex buffer locks) are not passed on
    // but answered OK, so a frame costs the caller's own time and a count for each call;
    // creations and queries are still passed on.
    enum class Mode { Timed, Passed, Tallied };
    static void setMode(Mode mode);
    // Whether the untimed modes also sum the places and values the set calls write (render,
    // stage and sampler states, transforms, textures) into the tally; off at first.
    static void hashValues(bool on);
    // What the calls since the last take amounted to (untimed modes): calls, draws, their
    // primitives, and a sum over the draws of a hash of the world position set for each.
    struct Tally {
        uint64_t calls = 0;
        uint64_t draws = 0;
        uint64_t primitives = 0;
        uint64_t placed = 0;
        uint64_t values = 0;
        bool operator==(const Tally&) const = default;
    };
    static Tally takeTally();
    // While on (untimed modes), the values each frame call sets (states, transforms, lights,
    // materials, shader constants, draw arguments; not the objects it binds) are kept in call
    // order; takeValues gives a digest of those since the last take and forgets them.
    static void recordValues(bool on);
    static uint64_t takeValues();

    bool drawsWithOpenGl() const override { return inner_->drawsWithOpenGl(); }
    std::uint32_t getAdapterCount() override;
    Result getAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier& out) override;
    std::uint32_t getAdapterModeCount(std::uint32_t adapter, Format format) override;
    Result enumAdapterModes(std::uint32_t adapter, Format format, std::uint32_t index, DisplayMode& out) override;
    Result getAdapterDisplayMode(std::uint32_t adapter, DisplayMode& out) override;
    Result getDeviceCaps(std::uint32_t adapter, DeviceType type, Caps& out) override;
    Result checkDeviceType(
        std::uint32_t adapter, DeviceType type, Format adapterFormat, Format backBufferFormat, bool windowed) override;
    Result checkDeviceFormat(std::uint32_t adapter, DeviceType type, Format adapterFormat, std::uint32_t usage,
        ResourceType resourceType, Format format) override;
    Result checkDeviceMultiSampleType(std::uint32_t adapter, DeviceType type, Format surfaceFormat, bool windowed,
        MultisampleType multiSample, std::uint32_t* qualityLevels) override;
    Result checkDepthStencilMatch(std::uint32_t adapter, DeviceType type, Format adapterFormat,
        Format renderTargetFormat, Format depthStencilFormat) override;
    Result createDevice(std::uint32_t adapter, DeviceType type, void* focusWindow, std::uint32_t behaviorFlags,
        PresentParameters& params, std::unique_ptr<Device>& out) override;

private:
    std::unique_ptr<DeviceFactory> inner_;
};

} // namespace qm::gfx
