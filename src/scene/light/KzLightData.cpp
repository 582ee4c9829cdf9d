/*
 * Publishes a light as a shared resource by storing a clone, so the caller keeps its own light;
 * the first registration of a name wins and later ones succeed without replacing it.
 */
#include "scene/light/KzLightData.h"

#include <string>

namespace qm {

bool registerLightData(LightDataManager& lights, std::string_view owner, const KzLight& light)
{
    // Owner "harbour" and light "lamp1" give the key "harbour.lamp1".
    std::string name(owner);
    name += '.';
    name += light.name;
    ResourceEntry<KzLightData>& entry = lights.findOrCreate(name).entry();
    if (!entry.has(ResourceEntryBase::HEADER_LOADED)) {
        if (entry.has(ResourceEntryBase::ALLOCATED)) {
            entry.error("Already allocated. Try to allocate twice");
        } else {
            auto data = std::make_unique<KzLightData>();
            data->light = light.clone();
            if (data->light) {
                entry.setData(std::move(data));
                entry.setFlags(ResourceEntryBase::HEADER_LOADED);
            }
        }
    }
    if (entry.has(ResourceEntryBase::HEADER_LOADED))
        return true;
    entry.error("Load failed");
    return false;
}

} // namespace qm
