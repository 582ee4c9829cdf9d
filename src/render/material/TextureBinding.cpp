/*
 * Puts a texture on a sampler stage in two halves: the texture itself is recorded in the shader
 * set's draw state, while address modes, filters and anisotropy go to the state cache. The list
 * and allocating variants end in bind(), which reads the current environment on each call. Either
 * half is left out when its target, the shader set or the cache, is unset.
 */
#include "render/material/TextureBinding.h"

#include "render/DeviceStateCache.h"
#include "render/RenderDevice.h"
#include "render/material/MaterialEnvironment.h"
#include "render/shader/ShaderSet.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"

namespace qm {

namespace {

constexpr uint32_t kWrap = 1;

// Index of a handle's address mode in the device's substitutes: clamp, wrap, mirror, border.
// Modes without a substitute (none, mirror once) sample like wrap, the device default.
int32_t substituteIndex(int32_t mode)
{
    switch (mode) {
    case 3: return 0;
    case 2: return 2;
    case 4: return 3;
    default: return 1;
    }
}

void setSamplers(const MaterialEnvironment& env, const TextureHandle& handle, int32_t stage, int32_t textureClass,
                 bool bestFilters)
{
    DeviceStateCache* cache = env.cache;
    if (!cache || stage < 0 || stage >= DeviceStateCache::kSamplers)
        return;
    // Cube maps wrap on all three axes whatever the handle says; other textures take U and V from
    // the handle and leave ADDRESSW as it was.
    if (handle.type() == TextureHandle::kCube) {
        cache->setSamplerState(stage, DeviceStateCache::ADDRESSU, kWrap);
        cache->setSamplerState(stage, DeviceStateCache::ADDRESSV, kWrap);
        cache->setSamplerState(stage, DeviceStateCache::ADDRESSW, kWrap);
    } else {
        const RenderDevice* device = env.device;
        cache->setSamplerState(stage, DeviceStateCache::ADDRESSU,
                               device ? device->addressSubstitute(substituteIndex(handle.addressU())) : kWrap);
        cache->setSamplerState(stage, DeviceStateCache::ADDRESSV,
                               device ? device->addressSubstitute(substituteIndex(handle.addressV())) : kWrap);
    }
    // Without a device, or with a class outside 0..15, the default-constructed filters and an
    // anisotropy of 1 are used.
    SamplerFilters filters;
    uint32_t anisotropy = 1;
    if (env.device && textureClass >= 0 && textureClass < 16) {
        filters = env.device->samplerFilters(textureClass);
        anisotropy = env.device->anisotropy();
    }
    // Detail level 0 overrides a caller's request for the best filters.
    const bool best = bestFilters && env.settings().details != 0;
    const auto& triple = best ? filters.best : filters.current;
    cache->setSamplerState(stage, DeviceStateCache::MINFILTER, triple[0]);
    cache->setSamplerState(stage, DeviceStateCache::MAGFILTER, triple[1]);
    cache->setSamplerState(stage, DeviceStateCache::MIPFILTER, triple[2]);
    cache->setSamplerState(stage, DeviceStateCache::BORDERCOLOR, 0);
    cache->setSamplerState(stage, DeviceStateCache::MAXANISOTROPY, anisotropy);
}

} // namespace

void TextureBinding::bind(const TextureHandle& handle, int32_t stage, int32_t textureClass, bool bestFilters)
{
    // An unused handle, or one without a current handler, leaves the stage untouched, texture and
    // samplers alike.
    const DXTextureHandler* handler = handle.used() ? handle.currentHandler() : nullptr;
    if (!handler || stage < 0 || stage >= ShaderDrawState::kStages)
        return;
    const MaterialEnvironment& env = MaterialEnvironment::current();
    if (env.shaders) {
        ShaderDrawState& state = env.shaders->drawState();
        state.stageSet[size_t(stage)] = 1;
        // Only a different texture clears stageApplied; binding the same one again keeps the mark,
        // while stageSet is raised on each bind.
        if (state.stageTextures[size_t(stage)] != handler->texture()) {
            state.stageTextures[size_t(stage)] = handler->texture();
            state.stageApplied[size_t(stage)] = 0;
        }
    }
    setSamplers(env, handle, stage, textureClass, bestFilters);
}

void TextureBinding::bindAllocating(TextureHandle& handle, int32_t stage, int32_t textureClass, bool bestFilters)
{
    // Allocation comes first because bind() takes a const handle and does not allocate.
    if (handle.used() && !handle.handler())
        handle.allocateDefault(0, false);
    bind(handle, stage, textureClass, bestFilters);
}

void TextureBinding::bindStages(const TextureHandle& handle, const StageList& stages, int32_t textureClass,
                                bool bestFilters)
{
    for (int32_t stage : stages) {
        // A list starting 0, 3, -1, 5 binds stages 0 and 3; the 5 after the negative entry is not
        // reached.
        if (stage < 0)
            break;
        bind(handle, stage, textureClass, bestFilters);
    }
}

void TextureBinding::bindStagesAllocating(TextureHandle& handle, const StageList& stages, int32_t textureClass,
                                          bool bestFilters)
{
    if (handle.used() && !handle.handler())
        handle.allocateDefault(0, false);
    bindStages(handle, stages, textureClass, bestFilters);
}

} // namespace qm
