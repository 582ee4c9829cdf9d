/*
 * Sends device states for the overlay and leaves out those that would repeat the last value. What
 * was sent is remembered with the number of the stretch it was sent in, and restart begins a new
 * stretch, which makes the older records stale at once. The first write of a state in a stretch
 * goes through bypass_, later changes straight to the device. Call restart whenever other code may
 * have changed the device's states, or needed writes are left out.
 */
#include "ui/OverlayStateWriter.h"

#include "platform/gfx/Device.h"
#include "render/DeviceStateCache.h"

namespace qm {

void OverlayStateWriter::restart()
{
    // Raising the number is enough to outdate the records without touching the tables; clearing is
    // needed only when it wraps to 0.
    if (++stretch_ != 0)
        return;
    // Wrapped: forget every stretch so that none is taken for the new one.
    render_ = {};
    stage_ = {};
    sampler_ = {};
    matrixStretch_ = {};
    textureStretch_ = {};
    streamStretch_ = 0;
    // Starts at 1, because the cleared stretch numbers are 0 and would otherwise count as current.
    stretch_ = 1;
}

// True when the value has to be sent. In a new stretch, value 1 is sent as first, a second 1 is
// left out, and a following 2 is sent with first false.
bool OverlayStateWriter::take(Held& held, uint32_t value, bool& first) const
{
    first = held.stretch != stretch_;
    if (!first && held.value == value)
        return false;
    held.value = value;
    held.stretch = stretch_;
    return true;
}

void OverlayStateWriter::renderState(gfx::RenderState state, uint32_t value)
{
    const auto id = uint32_t(state);
    bool first = true;
    // An id beyond the table is not remembered: first stays true, so it is sent each time through
    // bypass_.
    if (id < kRenderIds && !take(render_[id], value, first))
        return;
    if (first)
        bypass_.setRenderState(state, value);
    else
        bypass_.device().setRenderState(state, value);
}

void OverlayStateWriter::stageState(uint32_t stage, gfx::TextureStageState state, uint32_t value)
{
    const auto id = uint32_t(state);
    bool first = true;
    if (stage < kStages && id < kStageIds && !take(stage_[stage][id], value, first))
        return;
    if (first)
        bypass_.setTextureStageState(stage, state, value);
    else
        bypass_.device().setTextureStageState(stage, state, value);
}

void OverlayStateWriter::samplerState(uint32_t sampler, gfx::SamplerState state, uint32_t value)
{
    const auto id = uint32_t(state);
    bool first = true;
    if (sampler < kSamplers && id < kSamplerIds && !take(sampler_[sampler][id], value, first))
        return;
    if (first)
        bypass_.setSamplerState(sampler, state, value);
    else
        bypass_.device().setSamplerState(sampler, state, value);
}

int32_t OverlayStateWriter::transformIndex(gfx::TransformSlot slot)
{
    switch (slot) {
    case gfx::TransformSlot::View: return 0;
    case gfx::TransformSlot::Projection: return 1;
    case gfx::TransformSlot::Texture0: return 2;
    case gfx::TransformSlot::Texture1: return 3;
    case gfx::TransformSlot::World: return 4;
    // Slots without a record get -1, and transform sends those unconditionally.
    default: return -1;
    }
}

// Compared by their bits: a matrix that differs only in the sign of a zero is sent.
void OverlayStateWriter::transform(gfx::TransformSlot slot, const gfx::Matrix& matrix)
{
    const int32_t t = transformIndex(slot);
    if (t < 0) {
        bypass_.setTransform(slot, matrix);
        return;
    }
    const auto k = size_t(t);
    const bool first = matrixStretch_[k] != stretch_;
    if (!first && DeviceStateCache::sameBytes(matrices_[k], matrix))
        return;
    matrices_[k] = matrix;
    matrixStretch_[k] = stretch_;
    if (first)
        bypass_.setTransform(slot, matrix);
    else
        bypass_.device().setTransform(slot, matrix);
}

// The shader set notes every texture sent, as the stage's current one.
void OverlayStateWriter::texture(uint32_t stage, gfx::BaseTexture* texture)
{
    // Unlike the other states, a changed texture goes through bypass_ even later in the stretch.
    // Stages beyond the table are sent each time.
    if (stage < kStages) {
        if (textureStretch_[stage] == stretch_ && textures_[stage] == texture)
            return;
        textures_[stage] = texture;
        textureStretch_[stage] = stretch_;
    }
    bypass_.setTexture(stage, texture);
}

void OverlayStateWriter::stream(gfx::VertexBuffer* buffer, uint32_t stride)
{
    if (streamStretch_ == stretch_ && buffer_ == buffer && stride_ == stride)
        return;
    // Has to be worked out before the stretch number is overwritten below.
    const bool first = streamStretch_ != stretch_;
    buffer_ = buffer;
    stride_ = stride;
    streamStretch_ = stretch_;
    if (first)
        bypass_.setStreamSource(buffer, stride);
    else
        bypass_.device().setStreamSource(0, buffer, 0, stride);
}

} // namespace qm
