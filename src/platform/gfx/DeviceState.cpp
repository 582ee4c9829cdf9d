/*
 * Keeps the state values of a device and validates them on the way in. Setters store only what
 * callers set; getters look there first and fall back to the default tables, so a reset just
 * empties the maps. The default lookups double as the test for whether a state exists. Lights
 * differ from the rest: an index has no entry until it is set or enabled.
 */
#include "platform/gfx/DeviceState.h"

#include <algorithm>

namespace qm::gfx {

namespace {

bool validTransform(TransformSlot slot)
{
    const auto s = static_cast<std::uint32_t>(slot);
    // The upper range is the 256 world matrices, 256 to 511; 16 to 23 are the eight texture
    // matrices.
    return s == 2 || s == 3 || (s >= 16 && s <= 23) || (s >= 256 && s <= 511);
}

// The light a device holds at an index that was enabled without being set.
Light defaultLight()
{
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.direction = {0.0f, 0.0f, 1.0f};
    return l;
}

} // namespace

DeviceState::DeviceState()
{
    resetToDefaults(false, Viewport{});
    for (std::uint16_t i = 0; i < 256; ++i) {
        // Spreads 8-bit levels evenly over 16 bits, giving a linear ramp: 0 stays 0, 128 becomes
        // 32896 and 255 becomes 65535.
        const auto level = static_cast<std::uint16_t>(i * 257);
        gamma.red[i] = gamma.green[i] = gamma.blue[i] = level;
    }
}

// The gamma ramp is left alone here; only the constructor fills it, so a reset keeps the ramp in
// force.
void DeviceState::resetToDefaults(bool autoDepthStencil, const Viewport& fullViewport)
{
    renderStates_.clear();
    for (auto& s : samplerStates_)
        s.clear();
    for (auto& s : stageStates_)
        s.clear();
    transforms_.clear();
    lights_.clear();
    clipPlanes_ = {};
    autoDepthStencil_ = autoDepthStencil;
    material = Material{};
    viewport = fullViewport;
    vertexConstants.clear();
    pixelConstants.clear();
}

Result DeviceState::setRenderState(RenderState state, std::uint32_t value)
{
    std::uint32_t unused = 0;
    // Called only for its verdict: a state without a default is unknown and must not enter the
    // map.
    if (!renderStateDefault(state, unused))
        return Result::InvalidCall;
    renderStates_[static_cast<std::uint32_t>(state)] = value;
    return Result::Ok;
}

Result DeviceState::getRenderState(RenderState state, std::uint32_t& value) const
{
    auto it = renderStates_.find(static_cast<std::uint32_t>(state));
    if (it != renderStates_.end()) {
        value = it->second;
        return Result::Ok;
    }
    if (!renderStateDefault(state, value))
        return Result::InvalidCall;
    // The table can't know about the automatic depth buffer, so its default is replaced here. A
    // value set by the caller has already returned above and wins.
    if (state == RenderState::ZEnable)
        value = autoDepthStencil_ ? 1 : 0;
    return Result::Ok;
}

Result DeviceState::setSamplerState(std::uint32_t stage, SamplerState state, std::uint32_t value)
{
    std::uint32_t unused = 0;
    const std::uint32_t sampler = samplerSlot(stage);
    // The slot test must come first, as samplerSlot answers kSamplers for a stage without a
    // sampler, one past the end of the array. Stage 258 gives slot 17, while stage 16 is refused.
    if (sampler >= kSamplers || !samplerStateDefault(state, unused))
        return Result::InvalidCall;
    samplerStates_[sampler][static_cast<std::uint32_t>(state)] = value;
    return Result::Ok;
}

Result DeviceState::getSamplerState(std::uint32_t stage, SamplerState state, std::uint32_t& value) const
{
    const std::uint32_t sampler = samplerSlot(stage);
    if (sampler >= kSamplers)
        return Result::InvalidCall;
    auto it = samplerStates_[sampler].find(static_cast<std::uint32_t>(state));
    if (it != samplerStates_[sampler].end()) {
        value = it->second;
        return Result::Ok;
    }
    return samplerStateDefault(state, value) ? Result::Ok : Result::InvalidCall;
}

Result DeviceState::setStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    std::uint32_t unused = 0;
    // The stage goes into the lookup as well, since a default may differ from stage to stage.
    if (stage >= kStages || !textureStageStateDefault(stage, state, unused))
        return Result::InvalidCall;
    stageStates_[stage][static_cast<std::uint32_t>(state)] = value;
    return Result::Ok;
}

Result DeviceState::getStageState(std::uint32_t stage, TextureStageState state, std::uint32_t& value) const
{
    if (stage >= kStages)
        return Result::InvalidCall;
    auto it = stageStates_[stage].find(static_cast<std::uint32_t>(state));
    if (it != stageStates_[stage].end()) {
        value = it->second;
        return Result::Ok;
    }
    return textureStageStateDefault(stage, state, value) ? Result::Ok : Result::InvalidCall;
}

Result DeviceState::setTransform(TransformSlot slot, const Matrix& m)
{
    if (!validTransform(slot))
        return Result::InvalidCall;
    transforms_[static_cast<std::uint32_t>(slot)] = m;
    return Result::Ok;
}

Result DeviceState::getTransform(TransformSlot slot, Matrix& out) const
{
    if (!validTransform(slot))
        return Result::InvalidCall;
    auto it = transforms_.find(static_cast<std::uint32_t>(slot));
    // An unset slot is not an error; it reads as identity without adding an entry.
    out = it == transforms_.end() ? Matrix::identity() : it->second;
    return Result::Ok;
}

void DeviceState::setLight(std::uint32_t index, const Light& light)
{
    // A new index starts disabled, while replacing an existing light keeps its enabled flag.
    lights_[index].light = light;
}

Result DeviceState::getLight(std::uint32_t index, Light& out) const
{
    auto it = lights_.find(index);
    if (it == lights_.end())
        return Result::InvalidCall;
    out = it->second.light;
    return Result::Ok;
}

void DeviceState::enableLight(std::uint32_t index, bool enable)
{
    // The default light is filled in only when the index is new, so switching a light off and on
    // keeps its settings. Disabling an unknown index creates an entry too.
    auto [it, inserted] = lights_.try_emplace(index);
    if (inserted)
        it->second.light = defaultLight();
    it->second.enabled = enable;
}

Result DeviceState::getLightEnable(std::uint32_t index, bool& out) const
{
    auto it = lights_.find(index);
    if (it == lights_.end())
        return Result::InvalidCall;
    out = it->second.enabled;
    return Result::Ok;
}

std::vector<Light> DeviceState::enabledLights(std::size_t max) const
{
    std::vector<Light> out;
    // The map is ordered by index, so the lowest indices win. With lights 0, 3 and 9 enabled and a
    // max of 2, the result is 0 and 3; disabled lights use up no place.
    for (const auto& [index, slot] : lights_)
        if (slot.enabled && out.size() < max)
            out.push_back(slot.light);
    return out;
}

Result DeviceState::setClipPlane(std::uint32_t index, const float plane[4])
{
    if (index >= kClipPlanes || !plane)
        return Result::InvalidCall;
    // Exactly four floats are read, so the caller's array must be that long.
    std::copy(plane, plane + 4, clipPlanes_[index].begin());
    return Result::Ok;
}

Result DeviceState::getClipPlane(std::uint32_t index, float plane[4]) const
{
    if (index >= kClipPlanes || !plane)
        return Result::InvalidCall;
    std::copy(clipPlanes_[index].begin(), clipPlanes_[index].end(), plane);
    return Result::Ok;
}

} // namespace qm::gfx
