#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "resources/manager/KzResourceManager.h"
#include "scene/light/KzLight.h"

namespace qm {

// The shared light resource: one light description per name ("scene.light" or
// "model.light"). It has no file: scene and model readers register copies of their lights.
struct KzLightData {
    std::unique_ptr<KzLight> light;

    static int32_t readHeader(DataStream&, ResourceEntry<KzLightData>&) { return -1; }
    bool allocate(const char*) { return light && light->allocate(); }
    void deallocate()
    {
        if (light)
            light->deallocate();
    }
};

using LightDataManager = KzResourceManager<KzLightData, 17, 17>;

// Registers a copy of `light` as the light resource "owner.light name" unless that
// resource is in memory already. False (after "Load failed") when no copy exists.
bool registerLightData(LightDataManager& lights, std::string_view owner, const KzLight& light);

} // namespace qm
