#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/FixedFunctionStages.h"
#include "platform/gfx/gl/GlBuffer.h"
#include "platform/gfx/gl/GlCore.h"
#include "platform/gfx/gl/GlGammaPass.h"
#include "platform/gfx/gl/GlPipelineState.h"
#include "platform/gfx/gl/GlShader.h"
#include "platform/gfx/gl/GlSurface.h"
#include "platform/gfx/gl/GlVertexDeclaration.h"
#include "platform/gfx/gl/GlVertexInput.h"
#include "platform/gfx/DeviceState.h"

namespace qm::gfx {

class GlSampled;

// A device that draws with OpenGL 3.3. Frames are drawn into framebuffer objects in the
// device's row order (top row first); present() copies the back buffer to the window.
class GlDevice final : public Device {
public:
    // The memory the device answers for textures; back buffers must fit in it.
    static constexpr std::uint64_t kVideoMemory = 512u << 20;

    // The back buffer's size within the API's largest surface, and its images within the memory.
    static Result backBufferFits(const PresentParameters& params);

    GlDevice(std::shared_ptr<GlCore> core, const Caps& caps, std::uint32_t behaviorFlags, const PresentParameters& params);
    ~GlDevice() override;

    // False with a message when the fixed-function stages do not compile.
    bool ready(std::string& error) const;

    Result testCooperativeLevel() override;
    Result reset(PresentParameters& params) override;
    Result beginScene() override;
    Result endScene() override;
    Result present(const Rect* source, const Rect* dest) override;
    Result getDeviceCaps(Caps& out) override;
    std::uint32_t getAvailableTextureMem() override;

    Result setViewport(const Viewport& viewport) override;
    Result getViewport(Viewport& out) override;
    Result clear(std::span<const Rect> rects, std::uint32_t flags, Color color, float z, std::uint32_t stencil) override;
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

    Result createVertexDeclaration(std::span<const VertexElement> elements,
                                   Ref<VertexDeclaration>& out) override;
    Result setVertexDeclaration(VertexDeclaration* declaration) override;
    Result createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                              Ref<VertexBuffer>& out) override;
    Result createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                             Ref<IndexBuffer>& out) override;
    Result setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride) override;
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
                                     MultisampleType multiSample, std::uint32_t quality, bool discard,
                                     Ref<Surface>& out) override;
    Result createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format, Pool pool,
                                      Ref<Surface>& out) override;
    Result getBackBuffer(std::uint32_t swapChain, std::uint32_t index, Surface*& out) override;
    Result setRenderTarget(std::uint32_t index, Surface* target) override;
    Result getRenderTarget(std::uint32_t index, Surface*& out) override;
    Result setDepthStencilSurface(Surface* surface) override;
    Result getDepthStencilSurface(Surface*& out) override;
    Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                       TextureFilter filter) override;
    Result getRenderTargetData(Surface* renderTarget, Surface* dest) override;
    Result getFrontBufferData(std::uint32_t swapChain, Surface* dest) override;
    Result updateTexture(BaseTexture* source, BaseTexture* dest) override;

private:
    static constexpr std::uint32_t kTargets = 4;
    static constexpr std::uint32_t kStreams = 16;

    struct Stream {
        Ref<GlVertexBuffer> buffer;
        std::uint32_t offset = 0;
        std::uint32_t stride = 0;
    };

    void makeSwapChain();
    void applySwapInterval();
    // Keeps a copy of the back buffer for reads of the front buffer: GL copies it without a draw.
    void keepPresentedFrame();
    // front_, made on first use.
    GlSurface& frontBuffer();
    // Whether presented frames are kept as they are in front_ (32-bit back buffers).
    bool rawFront() const;
    // Draws `frame` through `ramp` into the front buffer.
    void drawFrontBuffer(const GlSurface& frame, const GammaRamp& ramp);
    // Binds the draw framebuffer with `target` its only attachment.
    void attachOnly(const GlSurface& target);
    // The device's targets and state again after a pass of its own.
    void restoreAfterPass();
    void bindTargets();
    void resetState();
    Viewport fullViewport() const;
    // A size within the caps and at most the full chain of levels.
    bool textureFits(std::uint32_t width, std::uint32_t height, std::uint32_t levels) const;
    Result createSurface(const SurfaceDesc& desc, bool lockable, Ref<Surface>& out);
    Result createShader(std::span<const std::uint32_t> code, bool pixel, GlslShader& glsl, std::uint32_t& shader);
    // Copies between surfaces GL holds no image of, in memory.
    void stretchInMemory(GlSurface& from, const Rect& s, GlSurface& to, const Rect& d);
    // Program, constants, vertex inputs and textures of the next draw; false when nothing can be drawn.
    bool prepareDraw(const GlVertexInput::Range& range);
    // The vertices that `count` indices from `startIndex` read; false when they leave the index buffer.
    bool indexedRange(std::uint32_t startIndex, std::uint64_t count, GlVertexInput::Range& range) const;
    bool bindVertexInputs(const std::vector<ShaderInput>& inputs, const GlVertexInput::Range& range);
    void bindTextures();

    std::shared_ptr<GlCore> core_;
    Caps caps_;
    PresentParameters params_;
    DeviceState state_;
    GlPipelineState pipeline_;
    // Everything bound is held by a reference (see RefCounted).
    Ref<GlSurface> backBuffer_;
    Ref<GlSurface> front_; // the last presented frame through the gamma ramp
    Ref<GlSurface> presented_; // the last presented frame as the back buffer held it (front_ for 32-bit frames)
    GammaRamp presentedRamp_; // the ramp in force when it was presented
    bool frontPending_ = false; // the ramp is still to be applied to presented_
    std::unique_ptr<GlGammaPass> gamma_;
    Ref<GlSurface> autoDepth_;
    std::array<Ref<GlSurface>, kTargets> targets_{};
    Ref<GlSurface> depthStencil_;
    std::array<Ref<BaseTexture>, DeviceState::kSamplers> textureRefs_{};
    std::array<GlSampled*, DeviceState::kSamplers> textures_{}; // the same objects as textureRefs_
    std::array<Stream, kStreams> streams_{};
    Ref<GlIndexBuffer> indices_;
    Ref<GlVertexDeclaration> declaration_;
    Ref<GlVertexShader> vertexShader_;
    Ref<GlPixelShader> pixelShader_;
    FixedFunctionStages fixed_{core_};
    bool fixedReady_ = false;
    std::string fixedError_;
    bool inScene_ = false;
    bool softwareVertexProcessing_ = false;
    bool notReset_ = false; // a reset was refused; the device waits for one that succeeds
};

} // namespace qm::gfx
