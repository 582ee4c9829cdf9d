/*
 * Implements the Device interface in memory on top of one RecordingCore, which the factory builds
 * with its own transcript and the adapter's video memory figure. The object owns copies of the
 * adapter description, the caps and the presentation parameters, so it does not depend on the
 * factory's list after construction. Creation calls report through a Result and fill a Ref, while
 * the back buffer, render target and depth getters hand out plain pointers. Vertex and pixel
 * shader constant calls mirror each other and have private helpers that take the shader kind as a
 * flag.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/gfx/recording/AdapterDescription.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/recording/RecordingCore.h"
#include "platform/gfx/recording/RecordingSurface.h"
#include "platform/gfx/recording/ResourceRules.h"

namespace qm::gfx {

// A device without a GPU: contents live in memory, queries answer what was set, and every
// call becomes one transcript line "call(arguments) -> RESULT". Tests inject faults here.
class RecordingDevice final : public Device {
public:
    // RecordingFactory::createDevice constructs this only after the behavior flags and the
    // presentation parameters have passed its checks. Code that constructs a device directly
    // bypasses those checks, the injected device creation failures and the factory's transcript
    // line. The core is taken by value so that the caller can move its reference in.
    RecordingDevice(std::shared_ptr<RecordingCore> core, const AdapterDescription& adapter, const Caps& caps,
                    std::uint32_t behaviorFlags, const PresentParameters& params);
    ~RecordingDevice() override;

    // Fault injection
    void loseDevice();                                  // DEVICELOST until allowReset()
    void allowReset();                                  // DEVICENOTRESET until a reset succeeds
    // These failures concern resources made by the device and take effect in admit. A failing
    // creation of the device itself is arranged separately with
    // RecordingFactory::failDeviceCreation.
    void failCreations(Result code, std::uint32_t count = 1);
    void answerStillDrawing(std::uint32_t count);

    // Inspection
    RecordingSurface& backBufferSurface() { return *backBuffer_; }
    // Returns a reference to the device's own copy, so a caller that needs to compare values
    // before and after a reset should copy the struct first.
    const PresentParameters& presentParameters() const { return params_; }
    // The count lives in the core, not in the device, so it is read through core_ at each call
    // rather than cached here.
    std::uint32_t defaultPoolResources() const { return core_->defaultPoolResources(); }
    std::uint32_t presentedFrames() const { return presentedFrames_; }

    Result testCooperativeLevel() override;
    // The parameters come in by non-const reference, as in the factory's createDevice, so the
    // signature allows values to be written back. Pass a variable that may change, not one that
    // must keep the requested values.
    Result reset(PresentParameters& params) override;
    Result beginScene() override;
    Result endScene() override;
    Result present(const Rect* source, const Rect* dest) override;
    Result getDeviceCaps(Caps& out) override;
    std::uint32_t getAvailableTextureMem() override;

    Result setViewport(const Viewport& viewport) override;
    Result getViewport(Viewport& out) override;
    Result clear(std::span<const Rect> rects, std::uint32_t flags, Color color, float z, std::uint32_t stencil) override;
    // The gamma calls return void, so a caller gets no Result from them, unlike the other setters
    // here.
    void setGammaRamp(std::uint32_t swapChain, std::uint32_t flags, const GammaRamp& ramp) override;
    void getGammaRamp(std::uint32_t swapChain, GammaRamp& out) override;
    // The [4] is only documentation: the parameter is a plain pointer to the compiler, so the
    // caller must provide four floats itself. The same holds for the output of getClipPlane.
    Result setClipPlane(std::uint32_t index, const float plane[4]) override;
    Result getClipPlane(std::uint32_t index, float plane[4]) override;

    Result setRenderState(RenderState state, std::uint32_t value) override;
    // The value travels through the reference and the outcome through the Result. Every 32-bit
    // value, including 0, therefore remains usable as a state value, and callers must test the
    // Result rather than the value.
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

    // The code span carries its own length, and the new shader is delivered in a Ref, which makes
    // the caller a holder of the object.
    Result createVertexShader(std::span<const std::uint32_t> code, Ref<VertexShader>& out) override;
    Result createPixelShader(std::span<const std::uint32_t> code, Ref<PixelShader>& out) override;
    Result setVertexShader(VertexShader* shader) override;
    Result setPixelShader(PixelShader* shader) override;
    // The pointer carries no length, so the caller must make the array large enough for the count
    // it passes. This applies to all the constant setters and getters below.
    Result setVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    Result getVertexShaderConstantF(std::uint32_t start, float* data, std::uint32_t count) override;
    Result setVertexShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count) override;
    Result getVertexShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count) override;
    // Boolean constants travel as 32-bit integers, not as bool, so an array of C++ bool cannot be
    // passed here. Sharing the integer element type is what lets setConstantsI accept both kinds.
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
    // baseVertex is signed, unlike startIndex and the startVertex of drawPrimitive, so a negative
    // offset can be expressed. Do not convert it to an unsigned type on the way through.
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
    // The result is a plain pointer, not a Ref as in the creation calls, so the signature gives
    // the caller no owning handle. The same goes for getRenderTarget and getDepthStencilSurface.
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
    Result record(std::string call, Result result);
    Result created(const std::string& call, const RecordedObject& object);
    // The injected creation failure or the memory reservation, before an object is made.
    Result admit(Pool pool, std::uint64_t bytes);
    // Byte counts are 64 bits wide here and in admit because a 32-bit size could wrap. For
    // example, 16384 x 16384 pixels at 16 bytes each need 4,294,967,296 bytes, one more than the
    // largest 32-bit value.
    RecordedObject::Accounting accounting(Pool pool, std::uint64_t bytes) const;
    Result makeSurface(const std::string& prefix, const SurfaceDesc& desc, bool lockable, Ref<Surface>& out);
    void applyPresentation();
    void presentFrame();
    // Works on a single area, whereas the public clear accepts a span of rectangles.
    Result clearTarget(const Rect& area, std::uint32_t flags, Color color, float z, std::uint32_t stencil);
    Result shaderCode(std::span<const std::uint32_t> code, bool pixel) const;
    Viewport fullViewport(const RecordingSurface& target) const;
    // The pixel flag selects the shader kind, so the range and recording rules for float constants
    // can stay the same for both.
    Result setConstantsF(bool pixel, std::uint32_t start, const float* data, std::uint32_t count);
    // Takes a second flag, boolean, because integer and boolean constants share the int32 element
    // type and could not be told apart by the data pointer.
    Result setConstantsI(bool pixel, bool boolean, std::uint32_t start, const std::int32_t* data, std::uint32_t count);

    // Declared first and therefore destroyed last. The surface references and the state below are
    // torn down while this reference still keeps the core alive, so keep it at the top.
    std::shared_ptr<RecordingCore> core_;
    AdapterDescription adapter_;
    Caps caps_;
    // Members are initialised in declaration order, so adapter_ and caps_ already exist when
    // rules_ is built. Moving rules_ above them would let it be built from uninitialised members.
    ResourceRules rules_;
    std::uint32_t behaviorFlags_;
    PresentParameters params_;
    DeviceState state_;
    // backBufferSurface() dereferences this without a test, so it must hold a surface whenever
    // that accessor is used.
    Ref<RecordingSurface> backBuffer_;
    Ref<RecordingSurface> autoDepth_;
    bool inScene_ = false;
    // Unsigned and 32 bits wide, so it would wrap to 0 after 4,294,967,295 frames.
    std::uint32_t presentedFrames_ = 0;
    // Being optional, it keeps "no frame yet" distinct from a frame that happens to be black.
    std::optional<SurfaceMemory> front_; // the last presented frame through the gamma ramp
};

} // namespace qm::gfx
