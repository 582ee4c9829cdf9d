/*
 * Declares the abstract device through which rendering code reaches a backend. Callers create
 * resources, bind them along with states, shaders and constants, issue draws between beginScene
 * and endScene, and then present the frame. Most calls report through a Result and hand their
 * answer back in a reference parameter, so the Result has to be checked before the answer is used.
 * DeviceState and CallRules hold the value ranges and argument checks that several of these calls
 * refer to.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/Caps.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelShader.h"
#include "platform/gfx/PresentParameters.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/Result.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"
#include "platform/gfx/VertexShader.h"

namespace qm::gfx {

// The rendering device. Created objects come with one reference (Ref<T>, see RefCounted);
// setters take a reference to what they bind and drop it when it is replaced or unbound, so a
// bound object outlives its creator's reference. Surfaces returned by getBackBuffer,
// getRenderTarget, getDepthStencilSurface and a texture's level calls are borrowed (take a Ref
// to keep one). Main thread only.
class Device {
public:
    // Virtual because DeviceFactory::createDevice hands the device out as a unique_ptr to this
    // base, which deletes it through the base type.
    virtual ~Device() = default;

    // Lifecycle
    virtual Result testCooperativeLevel() = 0;
    // State goes back to the values DeviceState::resetToDefaults gives: render, sampler and stage
    // states, transforms, lights, clip planes, material and shader constants set earlier are gone
    // and must be set again. The parameters are taken by non-const reference, so an implementation
    // can write to them.
    virtual Result reset(PresentParameters& params) = 0;
    virtual Result beginScene() = 0;
    virtual Result endScene() = 0;
    virtual Result present(const Rect* source, const Rect* dest) = 0;
    virtual Result getDeviceCaps(Caps& out) = 0;
    virtual std::uint32_t getAvailableTextureMem() = 0;

    // Frame set-up
    virtual Result setViewport(const Viewport& viewport) = 0;
    virtual Result getViewport(Viewport& out) = 0;
    virtual Result clear(std::span<const Rect> rects, std::uint32_t flags, Color color, float z,
                         std::uint32_t stencil) = 0;
    // Returns nothing, so a caller gets no sign of a ramp that was not applied.
    virtual void setGammaRamp(std::uint32_t swapChain, std::uint32_t flags, const GammaRamp& ramp) = 0;
    virtual void getGammaRamp(std::uint32_t swapChain, GammaRamp& out) = 0;
    // The array parameter is really a pointer, so the compiler doesn't check that four floats are
    // there. DeviceState refuses a null plane and any index from 6 up.
    virtual Result setClipPlane(std::uint32_t index, const float plane[4]) = 0;
    virtual Result getClipPlane(std::uint32_t index, float plane[4]) = 0;

    // Fixed-function and pipeline states
    virtual Result setRenderState(RenderState state, std::uint32_t value) = 0;
    // A state that was never set is still answered, with its default. For ZEnable that default
    // depends on whether the device has an automatic depth buffer.
    virtual Result getRenderState(RenderState state, std::uint32_t& value) = 0;
    // The sampler is a stage number, not a slot: 0 to 15 for pixel samplers and 257 to 260 for
    // vertex samplers, as DeviceState::samplerSlot maps them.
    virtual Result setSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) = 0;
    virtual Result getSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t& value) = 0;
    virtual Result setTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) = 0;
    virtual Result getTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t& value) = 0;
    // DeviceState takes slots 2, 3, 16 to 23 and 256 to 511; a valid slot that was never set reads
    // back as the identity matrix.
    virtual Result setTransform(TransformSlot slot, const Matrix& matrix) = 0;
    virtual Result getTransform(TransformSlot slot, Matrix& out) = 0;
    virtual Result setLight(std::uint32_t index, const Light& light) = 0;
    virtual Result getLight(std::uint32_t index, Light& out) = 0;
    // Enabling an index without a light creates a default directional light there, and getLight
    // succeeds for that index from then on.
    virtual Result lightEnable(std::uint32_t index, bool enable) = 0;
    virtual Result getLightEnable(std::uint32_t index, bool& out) = 0;
    virtual Result setMaterial(const Material& material) = 0;
    virtual Result getMaterial(Material& out) = 0;

    // Shaders and their constants (float constants count in registers of four floats)
    virtual Result createVertexShader(std::span<const std::uint32_t> code, Ref<VertexShader>& out) = 0;
    virtual Result createPixelShader(std::span<const std::uint32_t> code, Ref<PixelShader>& out) = 0;
    virtual Result setVertexShader(VertexShader* shader) = 0;
    virtual Result setPixelShader(PixelShader* shader) = 0;
    // Data must hold count * 4 floats: start 10 with count 3 reads 12 floats into registers 10, 11
    // and 12. DeviceState keeps 256 vertex float registers, and a range that runs past the end is
    // refused whole.
    virtual Result setVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) = 0;
    virtual Result getVertexShaderConstantF(std::uint32_t start, float* data, std::uint32_t count) = 0;
    // Integer registers are also four values wide, and there are 16 of them: count 2 reads 8
    // integers.
    virtual Result setVertexShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count) = 0;
    virtual Result getVertexShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count) = 0;
    // Boolean registers hold a single 32-bit value each, so here count 2 reads just 2 integers.
    virtual Result setVertexShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count) = 0;
    virtual Result getVertexShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count) = 0;
    // The pixel bank is separate from the vertex bank and smaller, with 224 float registers, so
    // the highest valid start is 223.
    virtual Result setPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) = 0;
    virtual Result getPixelShaderConstantF(std::uint32_t start, float* data, std::uint32_t count) = 0;
    virtual Result setPixelShaderConstantI(std::uint32_t start, const std::int32_t* data, std::uint32_t count) = 0;
    virtual Result getPixelShaderConstantI(std::uint32_t start, std::int32_t* data, std::uint32_t count) = 0;
    virtual Result setPixelShaderConstantB(std::uint32_t start, const std::int32_t* data, std::uint32_t count) = 0;
    virtual Result getPixelShaderConstantB(std::uint32_t start, std::int32_t* data, std::uint32_t count) = 0;

    // Geometry
    virtual Result createVertexDeclaration(std::span<const VertexElement> elements,
                                           Ref<VertexDeclaration>& out) = 0;
    virtual Result setVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual Result createVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                      Ref<VertexBuffer>& out) = 0;
    virtual Result createIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                     Ref<IndexBuffer>& out) = 0;
    virtual Result setStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                                   std::uint32_t stride) = 0;
    virtual Result setIndices(IndexBuffer* buffer) = 0;
    // The count is in primitives, not vertices; verticesForPrimitives converts it. A triangle
    // strip of 10 primitives reads 12 vertices from startVertex on.
    virtual Result drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
    // The base vertex is added to each index read and is signed, so it may be negative. The start
    // index counts indices, not bytes, and a triangle list of 4 primitives reads 12 of them.
    virtual Result drawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
                                        std::uint32_t numVertices, std::uint32_t startIndex,
                                        std::uint32_t primitiveCount) = 0;

    // Textures and surfaces
    virtual Result createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                 Format format, Pool pool, Ref<Texture>& out) = 0;
    // One edge length serves as both width and height, because cube faces are square.
    virtual Result createCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format,
                                     Pool pool, Ref<CubeTexture>& out) = 0;
    // Takes the common base class, so a cube texture binds to a stage through the same call as a
    // flat one.
    virtual Result setTexture(std::uint32_t stage, BaseTexture* texture) = 0;
    virtual Result createRenderTarget(std::uint32_t width, std::uint32_t height, Format format,
                                      MultisampleType multiSample, std::uint32_t quality, bool lockable,
                                      Ref<Surface>& out) = 0;
    virtual Result createDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                             MultisampleType multiSample, std::uint32_t quality, bool discard,
                                             Ref<Surface>& out) = 0;
    virtual Result createOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format, Pool pool,
                                              Ref<Surface>& out) = 0;
    virtual Result getBackBuffer(std::uint32_t swapChain, std::uint32_t index, Surface*& out) = 0;
    virtual Result setRenderTarget(std::uint32_t index, Surface* target) = 0;
    virtual Result getRenderTarget(std::uint32_t index, Surface*& out) = 0;
    virtual Result setDepthStencilSurface(Surface* surface) = 0;
    virtual Result getDepthStencilSurface(Surface*& out) = 0;
    // CallRules::stretch sets out which pairs are accepted; a surface can't be copied onto itself,
    // even between separate rectangles.
    virtual Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                               TextureFilter filter) = 0;
    // Neither scales nor converts: CallRules::renderTargetData wants a system-memory destination
    // with the target's size and format.
    virtual Result getRenderTargetData(Surface* renderTarget, Surface* dest) = 0;
    // The last presented frame as the display shows it (through the gamma ramp), copied into a
    // system-memory A8R8G8B8 or X8R8G8B8 surface of the back buffer's size.
    virtual Result getFrontBufferData(std::uint32_t swapChain, Surface* dest) = 0;
    // Copies a system-memory texture into a default-pool texture of the same format and size;
    // the source may have more levels than the destination takes.
    virtual Result updateTexture(BaseTexture* source, BaseTexture* dest) = 0;
};

} // namespace qm::gfx
