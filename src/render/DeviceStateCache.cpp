/*
 * Keeps a copy of the device's state so that only real changes reach the device. Samplers, texture
 * stages, render states and transforms each have wanted values, last sent values and a flag
 * telling whether the sent value is known, with dirty marks above them; writers change the wanted
 * side and the flush functions send what differs. Shaders, streams, indices, lights and the
 * material skip this delay and are sent by their setters when they change. invalidate makes the
 * device side unknown, and applyDefaults builds on it to bring the device to the renderer's
 * defaults.
 */
#include "render/DeviceStateCache.h"

#include "core/log/Log.h"
#include "render/VertexDeclarationTable.h"
#include "platform/gfx/Device.h"

#include <bit>
#include <cstring>

namespace qm {

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

// The position in this table is the cache's slot number, and the two sampler default tables below
// use the same order. An entry moved here has to move there too.
constexpr SamplerState kSamplerIds[DeviceStateCache::kSamplerStates] = {
    SamplerState::AddressU, SamplerState::AddressV, SamplerState::AddressW, SamplerState::BorderColor,
    SamplerState::MagFilter, SamplerState::MinFilter, SamplerState::MipFilter, SamplerState::MipMapLodBias,
    SamplerState::MaxMipLevel, SamplerState::MaxAnisotropy};

// The flush sends slot k under kStageIds[k], so the order must agree with slot constants such as
// COLOROP and TEXCOORDINDEX.
constexpr TextureStageState kStageIds[DeviceStateCache::kStageStates] = {
    TextureStageState::ColorOp, TextureStageState::ColorArg1, TextureStageState::ColorArg2,
    TextureStageState::AlphaOp, TextureStageState::AlphaArg1, TextureStageState::AlphaArg2,
    TextureStageState::TexCoordIndex, TextureStageState::TextureTransformFlags, TextureStageState::ColorArg0,
    TextureStageState::AlphaArg0, TextureStageState::ResultArg, TextureStageState::Constant};

// Runs parallel to kRenderDefaults, position by position: counting from 0, entry 28 is
// ColorWriteEnable and its default is 15, and entry 31 is BlendFactor with 0xFFFFFFFF.
constexpr RenderState kRenderIds[DeviceStateCache::kRenderStates] = {
    RenderState::LocalViewer, RenderState::ZEnable, RenderState::FillMode, RenderState::ShadeMode,
    RenderState::ZWriteEnable, RenderState::AlphaTestEnable, RenderState::SrcBlend, RenderState::DestBlend,
    RenderState::CullMode, RenderState::ZFunc, RenderState::AlphaRef, RenderState::AlphaFunc,
    RenderState::AlphaBlendEnable, RenderState::Clipping, RenderState::Lighting, RenderState::Ambient,
    RenderState::FogEnable, RenderState::FogColor, RenderState::FogTableMode, RenderState::FogStart,
    RenderState::FogEnd, RenderState::FogDensity, RenderState::RangeFogEnable, RenderState::FogVertexMode,
    RenderState::ColorVertex, RenderState::ClipPlaneEnable, RenderState::PointSpriteEnable,
    RenderState::PointScaleEnable, RenderState::ColorWriteEnable, RenderState::BlendOp,
    RenderState::SlopeScaleDepthBias, RenderState::BlendFactor, RenderState::DepthBias,
    RenderState::SeparateAlphaBlendEnable, RenderState::TextureFactor, RenderState::AmbientMaterialSource,
    RenderState::DiffuseMaterialSource};

// The eight texture slots must stay consecutive, because applyDefaults reaches them as TEXTURE0 +
// i.
constexpr gfx::TransformSlot kTransformIds[DeviceStateCache::kTransforms] = {
    gfx::TransformSlot::View, gfx::TransformSlot::Projection, gfx::TransformSlot::Texture0,
    gfx::TransformSlot::Texture1, gfx::TransformSlot::Texture2, gfx::TransformSlot::Texture3,
    gfx::TransformSlot::Texture4, gfx::TransformSlot::Texture5, gfx::TransformSlot::Texture6,
    gfx::TransformSlot::Texture7, gfx::TransformSlot::World};

// Render states travel as 32-bit words, so a float goes in as its bit pattern: 100.0f becomes
// 0x42C80000, not 100.
constexpr uint32_t floatBits(float f) { return std::bit_cast<uint32_t>(f); }

// The position of a device state in one of the tables; -1 when the cache does not hold it.
template <class Id, size_t N>
int32_t indexIn(const Id (&ids)[N], Id id)
{
    for (size_t i = 0; i < N; ++i)
        if (ids[i] == id)
            return int32_t(i);
    return -1;
}

// The renderer's wanted render states after the defaults.
constexpr uint32_t kRenderDefaults[DeviceStateCache::kRenderStates] = {
    1, 1, 3, 2, 1, 0, 2, 2, 3, 4, 0, 8, 0, 1, 0, 0, 0, 0, 0, floatBits(100.0f), floatBits(100.0f), 0, 0, 0, 0,
    0, 0, 0, 15, 1, 0, 0xFFFFFFFFu, 0, 0, 0, 1, 0};

// The device's own sampler state when it is created.
constexpr uint32_t kDeviceSamplerInitial[DeviceStateCache::kSamplerStates] = {1, 1, 1, 0, 1, 1, 0, 0, 0, 1};
// The renderer's sampler defaults: wrap, linear filtering.
constexpr uint32_t kSamplerDefaults[DeviceStateCache::kSamplerStates] = {1, 1, 1, 0, 2, 2, 2, 0, 0, 1};

// These stage states are missing from kStageIds, so no flush sends them; setDeviceSideDefaults
// writes them itself.
constexpr TextureStageState kBumpStates[] = {
    TextureStageState::BumpEnvMat00, TextureStageState::BumpEnvMat01, TextureStageState::BumpEnvMat10,
    TextureStageState::BumpEnvMat11, TextureStageState::BumpEnvLScale, TextureStageState::BumpEnvLOffset};

// Stands in when setTransform is given a null matrix.
constexpr gfx::Matrix kIdentity{{{1.0f, 0.0f, 0.0f, 0.0f},
                                 {0.0f, 1.0f, 0.0f, 0.0f},
                                 {0.0f, 0.0f, 1.0f, 0.0f},
                                 {0.0f, 0.0f, 0.0f, 1.0f}}};

// A light of all-zero words (type 0 too), as a cleared cache holds it.
gfx::Light zeroLight()
{
    gfx::Light light{};
    light.type = static_cast<gfx::LightType>(0);
    return light;
}

} // namespace

// These four translate a slot number into the device's identifier. The slot is not checked and
// must lie within its table.
gfx::SamplerState DeviceStateCache::samplerStateId(int32_t slot) { return kSamplerIds[slot]; }
gfx::TextureStageState DeviceStateCache::stageStateId(int32_t slot) { return kStageIds[slot]; }
gfx::RenderState DeviceStateCache::renderStateId(int32_t slot) { return kRenderIds[slot]; }
gfx::TransformSlot DeviceStateCache::transformId(int32_t slot) { return kTransformIds[slot]; }

DeviceStateCache::DeviceStateCache()
{
    wantedTransform_.fill(gfx::Matrix::identity());
    sentTransform_.fill(gfx::Matrix::identity());
}

// Sets the cache up to match a newly created device without sending anything. The sampler values
// are assumed to be the device's initial ones and are marked known, so this does not suit a device
// whose samplers have already been changed. `fixedPipeline` says that no vertex shader is bound,
// which decides how flushStages treats texture coordinates.
void DeviceStateCache::init(bool fixedPipeline)
{
    for (int32_t s = 0; s < kSamplers; ++s) {
        for (int32_t k = 0; k < kSamplerStates; ++k) {
            wantedSampler_[s][k] = kDeviceSamplerInitial[k];
            sentSampler_[s][k] = kDeviceSamplerInitial[k];
            knownSampler_[s][k] = true;
        }
    }
    samplerDirty_ = 0;
    samplerNoVertexShader_ = fixedPipeline;
    stageNoVertexShader_ = fixedPipeline;
    markStagesDirty();
    wantedStage_[0][COLOROP] = 1;
    wantedStage_[0][ALPHAOP] = 1;
    wantedStage_[0][TEXCOORDINDEX] = 0;
    wantedStage_[0][RESULTARG] = 1;
    // Marks stage 0 because its wanted values were written directly, past any setter that would do
    // it.
    stageDirty_ |= 1u;
    anyDirty_ = true;
    // Wanted equals sent: nothing is sent until a writer asks for a value.
    wantedRender_.fill(kUnknown);
    sentRender_.fill(kUnknown);
    knownRender_.fill(true);
    renderDirty_ = false;
    wantedTransform_.fill(gfx::Matrix::identity());
    sentTransform_.fill(gfx::Matrix::identity());
    // Unknown but not dirty: no transform is sent until one is set, and the first one set is then
    // sent even if it is the identity.
    knownTransform_.fill(false);
    transformDirty_ = 0;
    vertexShader_.reset();
    pixelShader_.reset();
    declaration_.reset();
    streamBuffer_.reset();
    streamStride_ = 0;
    material_ = gfx::Material{};
    lights_.fill(zeroLight());
    lightEnabled_.fill(false);
}

// An unknown sent value is kept apart from the value 0xFFFFFFFF, so that a wanted
// 0xFFFFFFFF (the blend factor's default) is sent after an invalidation like any other.
void DeviceStateCache::invalidate()
{
    // The wanted values are left alone, so the next flush brings the device back to them. The
    // cleared known flags are what force the sending; the fill of the sent values alone would not
    // tell them from a real 0xFFFFFFFF.
    for (int32_t s = 0; s < kSamplers; ++s) {
        sentSampler_[s].fill(kUnknown);
        knownSampler_[s].fill(false);
    }
    samplerDirty_ = kAllSamplers;
    for (int32_t s = 0; s < kStages; ++s) {
        sentStage_[s].fill(kUnknown);
        knownStage_[s].fill(false);
    }
    stageDirty_ = kAllStages;
    sentRender_.fill(kUnknown);
    knownRender_.fill(false);
    renderDirty_ = true;
    knownTransform_.fill(false);
    transformDirty_ = kAllTransforms;
    anyDirty_ = true;
    // With these records empty, the next non-null shader, declaration or buffer differs from them
    // and is sent.
    vertexShader_.reset();
    pixelShader_.reset();
    declaration_.reset();
    streamBuffer_.reset();
    streamStride_ = 0;
    indexBuffer_.reset();
    material_ = gfx::Material{};
    // lightEnabled_ keeps its contents on purpose of order: applyDefaults reads it after this call
    // to find the lights it must switch off.
    lights_.fill(zeroLight());
}

// Changes only the wanted side and marks the stage; the device sees the values at the next flush.
void DeviceStateCache::setWantedStageDefaults(int32_t stage)
{
    auto& w = wantedStage_[stage];
    w[COLOROP] = 1;
    w[COLORARG1] = w[COLORARG2] = w[COLORARG0] = 0;
    w[ALPHAARG1] = w[ALPHAARG2] = w[ALPHAARG0] = 0;
    w[ALPHAOP] = 1;
    w[TEXCOORDINDEX] = 0;
    w[TEXTURETRANSFORMFLAGS] = 0;
    w[RESULTARG] = 1;
    w[CONSTANT] = 0;
    stageDirty_ |= 1u << stage;
    anyDirty_ = true;
}

void DeviceStateCache::setWantedSamplerDefaults(int32_t sampler)
{
    for (int32_t k = 0; k < kSamplerStates; ++k)
        wantedSampler_[sampler][k] = kSamplerDefaults[k];
    samplerDirty_ |= 1u << sampler;
    anyDirty_ = true;
}

// States the cache does not hold go to the device directly.
void DeviceStateCache::setDeviceSideDefaults(bool multisample)
{
    // device_ is used without a test here, so the caller must have made sure of it, as
    // applyDefaults does.
    for (int32_t i = 0; i < kSentStages; ++i) {
        device_->setTexture(uint32_t(i), nullptr);
        for (TextureStageState s : kBumpStates)
            device_->setTextureStageState(uint32_t(i), s, 0);
        device_->setSamplerState(uint32_t(i), SamplerState::SrgbTexture, 0);
        device_->setSamplerState(uint32_t(i), SamplerState::ElementIndex, 0);
        device_->setSamplerState(uint32_t(i), SamplerState::DMapOffset, 256);
    }
    device_->setRenderState(RenderState::LastPixel, 1);
    device_->setRenderState(RenderState::SpecularEnable, 0);
    device_->setRenderState(RenderState::StencilEnable, 0);
    device_->setRenderState(RenderState::NormalizeNormals, 0);
    device_->setRenderState(RenderState::SpecularMaterialSource, 0);
    device_->setRenderState(RenderState::EmissiveMaterialSource, 0);
    device_->setRenderState(RenderState::VertexBlend, 0);
    device_->setRenderState(RenderState::IndexedVertexBlendEnable, 0);
    device_->setRenderState(RenderState::TweenFactor, 0);
    device_->setRenderState(RenderState::TwoSidedStencilMode, 0);
    device_->setRenderState(RenderState::MultisampleAntialias, multisample ? 1 : 0);
    device_->setRenderState(RenderState::DitherEnable, 1);
}

// Returns false without a device. Otherwise it forgets what was sent, removes bound shaders,
// writes the defaults to the wanted side, sends the states kept outside the cache directly and
// flushes the rest before returning.
bool DeviceStateCache::applyDefaults(bool multisample)
{
    if (!device_)
        return false;
    // Must be read before invalidate, which empties both records; afterwards a bound shader could
    // no longer be told from none and would stay on the device.
    const bool hadVertexShader = vertexShader_ != nullptr;
    const bool hadPixelShader = pixelShader_ != nullptr;
    invalidate();
    // Written without dirty marks, here and for the render states below, because invalidate has
    // just marked all transforms and render states.
    wantedTransform_[VIEW] = wantedTransform_[PROJECTION] = wantedTransform_[WORLD] = gfx::Matrix::identity();
    samplerNoVertexShader_ = stageNoVertexShader_ = true;
    if (hadVertexShader)
        device_->setVertexShader(nullptr);
    if (hadPixelShader)
        device_->setPixelShader(nullptr);
    // One index serves the stage, the sampler, the texture transform and the light of the same
    // number.
    for (int32_t i = 0; i < kSentStages; ++i) {
        wantedTransform_[TEXTURE0 + i] = gfx::Matrix::identity();
        if (lightEnabled_[i]) {
            device_->lightEnable(uint32_t(i), false);
            lightEnabled_[i] = false;
        }
        setWantedStageDefaults(i);
        setWantedSamplerDefaults(i);
    }
    setDeviceSideDefaults(multisample);
    for (int32_t k = 0; k < kRenderStates; ++k)
        wantedRender_[k] = kRenderDefaults[k];
    gfx::Material m{};
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    // invalidate left an all-zero material in the record, so this white one differs from it and is
    // sent.
    setMaterial(m);
    flushAll();
    return true;
}

// Passes a complete set of values through the same setters that single changes use, so that
// marking follows one set of rules.
void DeviceStateCache::want(const Wanted& values)
{
    for (int32_t s = 0; s < kSamplers; ++s)
        for (int32_t k = 0; k < kSamplerStates; ++k)
            setSamplerState(s, k, values.samplers[size_t(s)][size_t(k)]);
    for (int32_t s = 0; s < kStages; ++s)
        for (int32_t k = 0; k < kStageStates; ++k)
            setStageState(s, k, values.stages[size_t(s)][size_t(k)]);
    for (int32_t k = 0; k < kRenderStates; ++k)
        setRenderState(k, values.render[size_t(k)]);
    for (int32_t t = 0; t < kTransforms; ++t)
        setTransform(t, &values.transforms[size_t(t)]);
}

void DeviceStateCache::setRenderStateFloat(int32_t slot, float value)
{
    setRenderState(slot, std::bit_cast<uint32_t>(value));
}

// A transform slot stays clean without having been sent (after init), so only a known slot
// that already holds the matrix is left alone. One copy of this test serves every caller: a
// draw calls it for three slots.
int32_t DeviceStateCache::setTransform(int32_t slot, const gfx::Matrix* matrix)
{
    // A null matrix means the identity.
    const gfx::Matrix& value = matrix ? *matrix : kIdentity;
    // A slot that is already dirty takes the new value without comparison, since its wanted matrix
    // may differ from the sent one. If A was sent, B is wanted and A is set again, A replaces B
    // here and flushTransforms then finds nothing to send.
    if (!(transformDirty_ & (1u << slot)) && knownTransform_[slot] && sameBytes(sentTransform_[slot], value))
        return slot;
    wantedTransform_[slot] = value;
    transformDirty_ |= 1u << slot;
    anyDirty_ = true;
    return slot;
}

// For a state written to the device behind the cache's back. The wanted value stays and is sent
// again at the next flush; a state without a slot is ignored.
void DeviceStateCache::forgetRenderState(gfx::RenderState state)
{
    const int32_t k = indexIn(kRenderIds, state);
    if (k < 0)
        return;
    knownRender_[k] = false;
    sentRender_[k] = kUnknown;
    renderDirty_ = anyDirty_ = true;
}

void DeviceStateCache::forgetStageState(uint32_t stage, gfx::TextureStageState state)
{
    const int32_t k = indexIn(kStageIds, state);
    // The stage number comes from the caller and indexes the arrays, so one out of range is
    // ignored.
    if (k < 0 || stage >= uint32_t(kStages))
        return;
    knownStage_[stage][k] = false;
    sentStage_[stage][k] = kUnknown;
    stageDirty_ |= 1u << stage;
    anyDirty_ = true;
}

void DeviceStateCache::forgetSamplerState(uint32_t sampler, gfx::SamplerState state)
{
    const int32_t k = indexIn(kSamplerIds, state);
    if (k < 0 || sampler >= uint32_t(kSamplers))
        return;
    knownSampler_[sampler][k] = false;
    sentSampler_[sampler][k] = kUnknown;
    samplerDirty_ |= 1u << sampler;
    anyDirty_ = true;
}

void DeviceStateCache::forgetTransform(gfx::TransformSlot slot)
{
    const int32_t t = indexIn(kTransformIds, slot);
    if (t < 0)
        return;
    // The sent matrix can stay as it is, because the flush does not trust it while the known flag
    // is off.
    knownTransform_[t] = false;
    transformDirty_ |= 1u << t;
    anyDirty_ = true;
}

// None of the table's declarations or of the renderer's buffers is on the device now.
void DeviceStateCache::forgetStream()
{
    // Declaration and buffer are dropped together, so the next setStreamSource compares both with
    // empty records and sends again whichever is not null.
    declaration_.reset();
    streamBuffer_.reset();
    streamStride_ = 0;
}

// Records shaders that were put on the device by other means; unlike setVertexShader it sends
// nothing.
void DeviceStateCache::noteShaders(gfx::VertexShader* vertex, gfx::PixelShader* pixel)
{
    // Has to be compared before the flags are overwritten on the next line but one.
    if (stageNoVertexShader_ != (vertex == nullptr))
        markStagesDirty();
    samplerNoVertexShader_ = stageNoVertexShader_ = vertex == nullptr;
    vertexShader_.reset(vertex);
    pixelShader_.reset(pixel);
}

// An unchanged light succeeds even without a device; a changed one needs it. `index` is not
// checked and must lie within lights_.
bool DeviceStateCache::setLight(int32_t index, const gfx::Light& light)
{
    if (sameBytes(lights_[index], light))
        return true;
    if (!device_)
        return false;
    lights_[index] = light;
    return gfx::succeeded(device_->setLight(uint32_t(index), light));
}

bool DeviceStateCache::setMaterial(const gfx::Material& material)
{
    // Skips the call when the bytes are equal. invalidate zeroes this record, so a non-zero
    // material is sent again after it.
    if (sameBytes(material_, material))
        return true;
    if (!device_)
        return false;
    material_ = material;
    return gfx::succeeded(device_->setMaterial(material));
}

bool DeviceStateCache::setVertexShader(gfx::VertexShader* shader)
{
    // The stages send other coordinate values with a shader than without.
    if (stageNoVertexShader_ != (shader == nullptr))
        markStagesDirty();
    // Updated before the early returns, so the flags follow the request even when nothing is sent.
    // Going from no shader to one marks the stages above; going from one shader to another does
    // not.
    samplerNoVertexShader_ = stageNoVertexShader_ = shader == nullptr;
    if (shader == vertexShader_.get())
        return true;
    if (!device_)
        return false;
    vertexShader_.reset(shader);
    return gfx::succeeded(device_->setVertexShader(shader));
}

// Binds the declaration for `kind` first and then the buffer, each only if it changed. A null
// declaration or buffer is recorded but not passed to the device. Returns false if a change is
// needed without a device or if a device call fails.
bool DeviceStateCache::setStreamSource(gfx::VertexBuffer* buffer, int32_t kind, uint32_t stride)
{
    gfx::VertexDeclaration* declaration = declarations_ ? declarations_->declaration(kind) : nullptr;
    if (declaration != declaration_.get()) {
        if (!device_)
            return false;
        declaration_.reset(declaration);
        if (declaration && gfx::failed(device_->setVertexDeclaration(declaration)))
            return Log::error("Can't set vertex stream declaration [%s]", VertexDeclarationTable::kindName(kind));
    }
    // The stride counts as part of the binding: the same buffer with another stride is sent again.
    if (buffer != streamBuffer_.get() || stride != streamStride_) {
        if (!device_)
            return false;
        streamBuffer_.reset(buffer);
        streamStride_ = stride;
        if (buffer && gfx::failed(device_->setStreamSource(0, buffer, 0, stride)))
            return false;
    }
    return true;
}

// Sends on change only. Unlike a null stream buffer, a null index buffer does go to the device
// when another was set.
bool DeviceStateCache::setIndices(gfx::IndexBuffer* buffer)
{
    if (buffer == indexBuffer_.get())
        return true;
    if (!device_)
        return false;
    indexBuffer_.reset(buffer);
    return gfx::succeeded(device_->setIndices(buffer));
}

void DeviceStateCache::flushSamplers()
{
    if (!device_)
        return;
    // Visits the set bits from the lowest up; dirty & (dirty - 1) removes the one just handled. A
    // mask of binary 1010 gives sampler 1, then sampler 3, then ends.
    for (uint32_t dirty = samplerDirty_; dirty; dirty &= dirty - 1) {
        const int32_t s = std::countr_zero(dirty);
        for (int32_t k = 0; k < kSamplerStates; ++k) {
            const uint32_t wanted = wantedSampler_[s][k];
            // A dirty sampler still sends only the states that differ or are unknown.
            if (knownSampler_[s][k] && sentSampler_[s][k] == wanted)
                continue;
            sentSampler_[s][k] = wanted;
            knownSampler_[s][k] = true;
            device_->setSamplerState(uint32_t(s), kSamplerIds[k], wanted);
        }
    }
    samplerDirty_ = 0;
}

// While a vertex shader is bound the texture coordinates come from the shader: the stage
// number and no transform are sent, and noted as sent, whatever is wanted.
void DeviceStateCache::flushStages()
{
    if (!device_)
        return;
    // A mask of the low kSentStages bits. Stages above it are held by the cache but not sent.
    constexpr uint32_t kSent = (1u << kSentStages) - 1;
    for (uint32_t dirty = stageDirty_ & kSent; dirty; dirty &= dirty - 1) {
        const int32_t s = std::countr_zero(dirty);
        for (int32_t k = 0; k < kStageStates; ++k) {
            uint32_t value = wantedStage_[s][k];
            // Only the value to send is replaced, not the wanted one. With stage 3 wanting
            // coordinate index 0, a bound shader makes this send 3; once the shader is gone the
            // stage is marked, 3 no longer equals 0, and 0 is sent.
            if (!stageNoVertexShader_ && k == TEXCOORDINDEX)
                value = uint32_t(s);
            else if (!stageNoVertexShader_ && k == TEXTURETRANSFORMFLAGS)
                value = 0;
            if (knownStage_[s][k] && sentStage_[s][k] == value)
                continue;
            sentStage_[s][k] = value;
            knownStage_[s][k] = true;
            device_->setTextureStageState(uint32_t(s), kStageIds[k], value);
        }
    }
    // Clears the marks of the stages just handled and keeps those of the stages that are not sent.
    stageDirty_ &= ~kSent;
}

// Render states share one dirty flag, so a single change walks the whole table, yet only differing
// or unknown slots reach the device.
void DeviceStateCache::flushRenderStates()
{
    if (!device_ || !renderDirty_)
        return;
    renderDirty_ = false;
    for (int32_t k = 0; k < kRenderStates; ++k) {
        const uint32_t wanted = wantedRender_[k];
        if (knownRender_[k] && sentRender_[k] == wanted)
            continue;
        sentRender_[k] = wanted;
        knownRender_[k] = true;
        device_->setRenderState(kRenderIds[k], wanted);
    }
}

// Sends each marked transform unless the device is known to hold the same matrix, as happens when
// a slot was changed and set back between two flushes.
void DeviceStateCache::flushTransforms()
{
    if (!device_)
        return;
    for (uint32_t dirty = transformDirty_; dirty; dirty &= dirty - 1) {
        const int32_t t = std::countr_zero(dirty);
        if (knownTransform_[t] && sameBytes(sentTransform_[t], wantedTransform_[t]))
            continue;
        sentTransform_[t] = wantedTransform_[t];
        knownTransform_[t] = true;
        device_->setTransform(kTransformIds[t], wantedTransform_[t]);
    }
    transformDirty_ = 0;
}

// A block with nothing marked has nothing to send and its flush is not called: a draw that
// only changed its transform runs the transform flush alone.
void DeviceStateCache::flushAll()
{
    // Without a device the marks are kept, so the changes wait until there is one. anyDirty_ lets
    // a draw with no changes leave after one test, which is why code that marks a block must set
    // it too.
    if (!device_ || !anyDirty_)
        return;
    if (samplerDirty_)
        flushSamplers();
    // Tests only the stages that can be sent; marks on higher stages would otherwise call the
    // flush for nothing each time.
    if (stageDirty_ & ((1u << kSentStages) - 1))
        flushStages();
    if (renderDirty_)
        flushRenderStates();
    if (transformDirty_)
        flushTransforms();
    anyDirty_ = false;
}

} // namespace qm
