#pragma once

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelShader.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Ref.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"
#include "platform/gfx/VertexShader.h"
#include "platform/gfx/RenderStates.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qm {

namespace gfx {
class Device;
} // namespace gfx

class VertexDeclarationTable;

// A shadow copy of the device state: drawing code writes wanted values, the flushes send
// only those that differ from what was last sent, and look only at the samplers, stages and
// render states written since the last flush. Lights, the material, the vertex shader and
// the stream are compared and sent at once. Main thread only.
class DeviceStateCache {
public:
    static constexpr int32_t kSamplers = 16;
    static constexpr int32_t kSamplerStates = 10;
    static constexpr int32_t kStages = 16;
    static constexpr int32_t kSentStages = 8;
    static constexpr int32_t kStageStates = 12;
    static constexpr int32_t kRenderStates = 37;
    static constexpr int32_t kTransforms = 11;
    static constexpr int32_t kLights = 8;
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;

    // Positions of the sampler states.
    enum SamplerSlot : int32_t {
        ADDRESSU, ADDRESSV, ADDRESSW, BORDERCOLOR, MAGFILTER, MINFILTER, MIPFILTER, MIPMAPLODBIAS,
        MAXMIPLEVEL, MAXANISOTROPY,
    };
    // Positions of the texture-stage states.
    enum StageSlot : int32_t {
        COLOROP, COLORARG1, COLORARG2, ALPHAOP, ALPHAARG1, ALPHAARG2, TEXCOORDINDEX,
        TEXTURETRANSFORMFLAGS, COLORARG0, ALPHAARG0, RESULTARG, CONSTANT,
    };
    // Positions of the render states.
    enum RenderSlot : int32_t {
        LOCALVIEWER, ZENABLE, FILLMODE, SHADEMODE, ZWRITEENABLE, ALPHATESTENABLE, SRCBLEND, DESTBLEND,
        CULLMODE, ZFUNC, ALPHAREF, ALPHAFUNC, ALPHABLENDENABLE, CLIPPING, LIGHTING, AMBIENT, FOGENABLE,
        FOGCOLOR, FOGTABLEMODE, FOGSTART, FOGEND, FOGDENSITY, RANGEFOGENABLE, FOGVERTEXMODE, COLORVERTEX,
        CLIPPLANEENABLE, POINTSPRITEENABLE, POINTSCALEENABLE, COLORWRITEENABLE, BLENDOP,
        SLOPESCALEDEPTHBIAS, BLENDFACTOR, DEPTHBIAS, SEPARATEALPHABLENDENABLE, TEXTUREFACTOR,
        AMBIENTMATERIALSOURCE, DIFFUSEMATERIALSOURCE,
    };
    // Positions of the transforms.
    enum TransformSlot : int32_t {
        VIEW, PROJECTION, TEXTURE0, TEXTURE1, TEXTURE2, TEXTURE3, TEXTURE4, TEXTURE5, TEXTURE6, TEXTURE7, WORLD,
    };

    static gfx::SamplerState samplerStateId(int32_t slot);
    static gfx::TextureStageState stageStateId(int32_t slot);
    static gfx::RenderState renderStateId(int32_t slot);
    static gfx::TransformSlot transformId(int32_t slot);

    DeviceStateCache();

    // The device the cache talks to (none while no device exists) and the declarations
    // that setStreamSource binds.
    void setDevice(gfx::Device* device) { device_ = device; }
    gfx::Device* device() const { return device_; }
    void setDeclarations(const VertexDeclarationTable* table) { declarations_ = table; }

    // Once with the first device: the device's initial sampler state, unknown render states.
    void init(bool fixedPipeline);
    // Forgets every sent value, so that the next flushes send everything wanted.
    void invalidate();
    // Resets the device and the wanted values to the renderer's defaults and flushes.
    bool applyDefaults(bool multisample);

    // The wanted render, sampler and stage states and transforms: what the drawing code last
    // asked the device to hold.
    struct Wanted {
        std::array<std::array<uint32_t, kSamplerStates>, kSamplers> samplers;
        std::array<std::array<uint32_t, kStageStates>, kStages> stages;
        std::array<uint32_t, kRenderStates> render;
        std::array<gfx::Matrix, kTransforms> transforms;
    };
    Wanted wanted() const { return {wantedSampler_, wantedStage_, wantedRender_, wantedTransform_}; }
    // Asks for those values again; the next flushes send the ones the device does not hold.
    void want(const Wanted& values);

    // Wanted values. A writer marks its sampler, stage or the render states dirty only when
    // the value differs from the wanted one: a clean place already holds what it wants.
    void setRenderState(int32_t slot, uint32_t value)
    {
        if (wantedRender_[slot] == value)
            return;
        wantedRender_[slot] = value;
        renderDirty_ = anyDirty_ = true;
    }
    uint32_t renderState(int32_t slot) const { return wantedRender_[slot]; }
    void setRenderStateFloat(int32_t slot, float value);
    void setSamplerState(int32_t sampler, int32_t slot, uint32_t value)
    {
        if (wantedSampler_[sampler][slot] == value)
            return;
        wantedSampler_[sampler][slot] = value;
        samplerDirty_ |= 1u << sampler;
        anyDirty_ = true;
    }
    uint32_t samplerState(int32_t sampler, int32_t slot) const { return wantedSampler_[sampler][slot]; }
    void setStageState(int32_t stage, int32_t slot, uint32_t value)
    {
        if (wantedStage_[stage][slot] == value)
            return;
        wantedStage_[stage][slot] = value;
        stageDirty_ |= 1u << stage;
        anyDirty_ = true;
    }
    uint32_t stageState(int32_t stage, int32_t slot) const { return wantedStage_[stage][slot]; }
    // Copies the matrix (identity when none) into the wanted slot and marks it dirty unless
    // the device is known to have it; the flush sends it unless the device already has it.
    int32_t setTransform(int32_t slot, const gfx::Matrix* matrix);
    const gfx::Matrix& transform(int32_t slot) const { return wantedTransform_[slot]; }

    // Last values sent; kUnknown (with known false) when not known.
    uint32_t sentRenderState(int32_t slot) const { return sentRender_[slot]; }
    bool renderStateKnown(int32_t slot) const { return knownRender_[slot]; }
    uint32_t sentSamplerState(int32_t sampler, int32_t slot) const { return sentSampler_[sampler][slot]; }
    uint32_t sentStageState(int32_t stage, int32_t slot) const { return sentStage_[stage][slot]; }

    // Compared and sent at once; false without a device or when the device refuses.
    bool setLight(int32_t index, const gfx::Light& light);
    bool setMaterial(const gfx::Material& material);
    bool setVertexShader(gfx::VertexShader* shader);
    // The pixel shader is compared by the shader set, which calls the device itself.
    gfx::PixelShader* currentPixelShader() const { return pixelShader_.get(); }
    void notePixelShader(gfx::PixelShader* shader) { pixelShader_.reset(shader); }
    gfx::VertexShader* currentVertexShader() const { return vertexShader_.get(); }
    // Binds the declaration of mesh stream kind `kind` and the buffer as stream 0.
    bool setStreamSource(gfx::VertexBuffer* buffer, int32_t kind, uint32_t stride);
    // Sets the index buffer on the device unless it is the current one.
    bool setIndices(gfx::IndexBuffer* buffer);
    bool& lightEnabled(int32_t index) { return lightEnabled_[index]; }

    // A value written to the device around the cache (CacheBypass): the cache forgets what it
    // believed the device held there, so that the next flush sends the wanted value. States
    // the cache does not hold are left alone.
    void forgetRenderState(gfx::RenderState state);
    void forgetStageState(uint32_t stage, gfx::TextureStageState state);
    void forgetSamplerState(uint32_t sampler, gfx::SamplerState state);
    void forgetTransform(gfx::TransformSlot slot);
    // The vertex declaration and stream 0 set around the cache: the next setStreamSource sets both.
    void forgetStream();
    // The shaders the device was given around the cache.
    void noteShaders(gfx::VertexShader* vertex, gfx::PixelShader* pixel);
    bool noVertexShader() const { return samplerNoVertexShader_; }

    void flushSamplers();
    void flushStages();
    void flushRenderStates();
    void flushTransforms();
    // The four flushes in the commit's order.
    void flushAll();

    // True when the two records hold the same bytes, compared a word at a time: the answer
    // memcmp gives for records of whole 32-bit words.
    template <class T>
    static bool sameBytes(const T& a, const T& b)
    {
        static_assert(sizeof(T) % sizeof(uint32_t) == 0 && std::is_trivially_copyable_v<T>);
        const auto* x = reinterpret_cast<const unsigned char*>(&a);
        const auto* y = reinterpret_cast<const unsigned char*>(&b);
        uint32_t differ = 0;
        for (size_t i = 0; i < sizeof(T); i += sizeof(uint32_t)) {
            uint32_t u, v;
            std::memcpy(&u, x + i, sizeof u);
            std::memcpy(&v, y + i, sizeof v);
            differ |= u ^ v;
        }
        return differ == 0;
    }

private:
    // Dirty marks, one bit per sampler, stage or transform.
    static constexpr uint32_t kAllSamplers = (1u << kSamplers) - 1;
    static constexpr uint32_t kAllStages = (1u << kStages) - 1;
    static constexpr uint32_t kAllTransforms = (1u << kTransforms) - 1;

    void setDeviceSideDefaults(bool multisample);
    void markStagesDirty()
    {
        stageDirty_ = kAllStages;
        anyDirty_ = true;
    }
    void setWantedStageDefaults(int32_t stage);
    void setWantedSamplerDefaults(int32_t sampler);

    gfx::Device* device_ = nullptr;
    const VertexDeclarationTable* declarations_ = nullptr;

    // Something was written since flushAll last sent everything.
    bool anyDirty_ = true;
    bool samplerNoVertexShader_ = false;
    // Dirty: a wanted value may differ from the sent one (or the sent one is not known).
    // Clean samplers, stages (those sent) and render states hold the wanted value as sent.
    uint32_t samplerDirty_ = kAllSamplers;
    std::array<std::array<uint32_t, kSamplerStates>, kSamplers> wantedSampler_{};
    std::array<std::array<uint32_t, kSamplerStates>, kSamplers> sentSampler_{};
    std::array<std::array<bool, kSamplerStates>, kSamplers> knownSampler_{};

    bool stageNoVertexShader_ = false;
    uint32_t stageDirty_ = kAllStages;
    std::array<std::array<uint32_t, kStageStates>, kStages> wantedStage_{};
    std::array<std::array<uint32_t, kStageStates>, kStages> sentStage_{};
    std::array<std::array<bool, kStageStates>, kStages> knownStage_{};

    std::array<uint32_t, kRenderStates> wantedRender_{};
    std::array<uint32_t, kRenderStates> sentRender_{};
    std::array<bool, kRenderStates> knownRender_{};
    bool renderDirty_ = true;

    uint32_t transformDirty_ = 0;
    std::array<gfx::Matrix, kTransforms> wantedTransform_{};
    std::array<gfx::Matrix, kTransforms> sentTransform_{};
    std::array<bool, kTransforms> knownTransform_{};

    // The current objects are held, so that none is freed (and its address reused) while the
    // cache compares against it.
    gfx::Ref<gfx::VertexShader> vertexShader_;
    gfx::Ref<gfx::PixelShader> pixelShader_;
    gfx::Ref<gfx::VertexDeclaration> declaration_;
    gfx::Ref<gfx::VertexBuffer> streamBuffer_;
    uint32_t streamStride_ = 0;
    gfx::Ref<gfx::IndexBuffer> indexBuffer_;

    gfx::Material material_{};
    std::array<gfx::Light, kLights> lights_{};
    std::array<bool, kLights> lightEnabled_{};
};

} // namespace qm
