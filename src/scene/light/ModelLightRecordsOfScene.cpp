/*
 * Wraps scene lights for use in models and registers copies of them.
 */
#include "scene/light/ModelLightRecordsOfScene.h"

namespace qm {

int32_t ModelLightRecordsOfScene::read(DataStream& stream, std::unique_ptr<ModelLight>& out)
{
    out.reset();
    std::unique_ptr<KzLight> light;
    const int32_t result = KzLight::readBinary(stream, light);
    // A light refused for its values arrives as null with a positive count, which becomes -1 here.
    if (result < 0 || !light)
        return result < 0 ? result : -1;
    out = std::make_unique<KzModelLight>(std::move(light));
    return result;
}

bool ModelLightRecordsOfScene::registerLight(std::string_view owner, const ModelLight& light)
{
    return registerLightData(lights_, owner, static_cast<const KzModelLight&>(light).light());
}

} // namespace qm
