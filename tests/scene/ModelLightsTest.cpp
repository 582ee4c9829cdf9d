/*
 * Checks that lights embedded in a model survive writing and reading, and that registering them
 * adds one record per light under the model's name. body() writes a model with two lights into
 * memory. One test reads those bytes back and registers the lights twice, the other damages the
 * second light before reading.
 */
#include "SceneDataFixture.h"
#include "core/stream/MemoryStream.h"
#include "model/KzModelDefault.h"
#include "model/ModelServices.h"
#include "scene/light/KzLight_POINT.h"
#include "scene/light/ModelLightRecordsOfScene.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

class ModelLightsTest : public test::SceneDataFixture {
protected:
    // A model header body with two embedded point lights.
    MemoryStream body()
    {
        KzModelDefault model(&services);
        for (const char* name : {"lamp", "glow"}) {
            auto light = std::make_unique<KzLight_POINT>();
            light->name = name;
            light->setSize(3.0f);
            model.lights.push_back(std::make_unique<KzModelLight>(std::move(light)));
        }
        MemoryStream s;
        EXPECT_GT(model.write(s, true), 0);
        model.release(0);
        s.setPosition(0);
        return s;
    }

    // Declaration order matters here: records is built on lights, and services takes the address
    // of records, so each must stay below the one it uses.
    LightDataManager lights{resourceKind(RK_LIGHT), context};
    ModelLightRecordsOfScene records{lights};
    ModelServices services{{}, &records};
};

TEST_F(ModelLightsTest, EmbeddedLightsRegisterOnceAsModelLights)
{
    MemoryStream s = body();
    KzModelDefault model(&services);
    ASSERT_EQ(model.read(s, true, "chest"), s.size());
    ASSERT_EQ(model.lights.size(), 2u);
    EXPECT_EQ(model.lights[1]->name(), "glow");
    EXPECT_TRUE(model.registerLights("chest"));
    const KzLightData* first = lights.findOrCreate("chest.lamp").entry().data();
    ASSERT_NE(first, nullptr);
    // The second registration must reuse the first one's record: the data pointer stays the same
    // and the count stays at 2.
    EXPECT_TRUE(model.registerLights("chest"));
    EXPECT_EQ(lights.findOrCreate("chest.lamp").entry().data(), first);
    EXPECT_EQ(lights.count(), 2u);
    model.release(0);
}

TEST_F(ModelLightsTest, AFailingLightRecordDropsTheLightsAlreadyRead)
{
    MemoryStream s = body();
    // Breaks the second light's magic: the lights start after the property, element count and
    // light count, and the first record is as long as the second.
    std::vector<uint8_t> bytes(s.data(), s.data() + s.size());
    const size_t lightsAt = 4 + 4 + 4 + 4 + 4 + 4;
    // Both names have four letters, so the two records are equally long and the bytes between the
    // 24 in front and the 8 behind split evenly.
    const size_t recordBytes = (bytes.size() - lightsAt - 8) / 2; // particle links and zones: 8
    bytes[lightsAt + recordBytes] ^= 0xFF;
    MemoryStream broken(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    KzModelDefault model(&services);
    EXPECT_EQ(model.read(broken, true, "chest"), -1);
    EXPECT_TRUE(model.lights.empty());
    model.release(0);
}

} // namespace
} // namespace qm
