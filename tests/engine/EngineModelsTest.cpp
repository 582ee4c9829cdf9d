// The engine's model resources as it wires them: kinds and services of other subsystems.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "engine/EngineCore.h"
#include "engine/EngineScenes.h"
#include "model/KzModelDefault.h"
#include "model/ModelDataManager.h"
#include "model/ModelHeader.h"
#include "objects/ObjectRepository.h"
#include "scene/light/KzLight.h"
#include "scene/light/ModelLightRecordsOfScene.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// A model with an embedded light reads through the engine's model factory: the light is
// read as a scene light and registered with the scene's light data as "model.light".
TEST(EngineModels, EmbeddedLightsReadAndRegisterAsSceneLights)
{
    EngineCore engine;
    Log::setCurrent(engine.log.get());
    ObjectRepository::setCurrent(engine.objects.get());

    MemoryStream file;
    {
        KzModelDefault lamp;
        std::unique_ptr<KzLight> bulb = createLightOfType(0);
        bulb->name = "bulb";
        bulb->colour = {1.0f, 0.5f, 0.25f};
        bulb->setSize(2.0f);
        lamp.lights.push_back(std::make_unique<KzModelLight>(std::move(bulb)));
        ASSERT_GT(writeModelHeader(file, lamp), 0);
        lamp.release(0);
    }
    file.setPosition(0);
    std::unique_ptr<KzModel> model;
    ASSERT_GT(readModelHeader(file, engine.modelData->factory(), model, "lamp"), 0);
    auto& lamp = static_cast<KzModelDefault&>(*model);
    ASSERT_EQ(lamp.lights.size(), 1u);
    EXPECT_EQ(static_cast<const KzModelLight&>(*lamp.lights[0]).light().colour.y, 0.5f);

    ResourceEntry<KzLightData>& entry = engine.scenes->lightData.findOrCreate("lamp.bulb").entry();
    ASSERT_TRUE(entry.has(ResourceEntryBase::HEADER_LOADED));
    EXPECT_EQ(entry.data()->light->name, "bulb");
    for (const LogRecord& r : engine.log->records())
        EXPECT_EQ(r.text.find("Can't load model"), std::string::npos) << r.text;
    model->release(0);

    ObjectRepository::setCurrent(nullptr);
    Log::setCurrent(nullptr);
}

} // namespace
} // namespace qm
