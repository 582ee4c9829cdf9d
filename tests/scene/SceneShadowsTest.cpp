#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "SceneTestBytes.h"
#include "core/stream/MemoryStream.h"
#include "render/VideoSettings.h"
#include "render/material/MaterialEnvironment.h"
#include "render/pass/PassElement.h"
#include "scene/Scene.h"
#include "scene/shadow/SceneShadows.h"
#include "scene/shadow/ShadowBlurCaster.h"
#include "scene/shadow/ShadowWorld.h"
#include "support/LogCapture.h"

namespace qm {
namespace {

using test::Bytes;

// Casters by handle: whether they take part, their lights and their distance from the camera.
class FakeWorld : public ShadowWorld {
public:
    struct Caster {
        bool takesPart = true;
        std::vector<uint32_t> lights;
        float distance = 1.0f;
    };

    bool casterTakesPart(uint32_t caster) override { return casters[caster].takesPart; }
    void casterLights(uint32_t caster, std::vector<uint32_t>& out) override { out = casters[caster].lights; }
    bool casterDistance(uint32_t caster, float& distance) override
    {
        distance = casters[caster].distance;
        return true;
    }

    std::map<uint32_t, Caster> casters;
};

class SceneShadowsTest : public ::testing::Test {
protected:
    void SetUp() override { shadows.textureCreated(1024, 1024, 1024, 256); }

    const ShadowCasterRecord* record(uint32_t caster, uint32_t light) const
    {
        const SceneShadows::Caster* c = shadows.findCaster(caster);
        if (c)
            for (const ShadowCasterRecord& r : c->records)
                if (r.light == light)
                    return &r;
        return nullptr;
    }
    void steps(int count, double delta = 0.25)
    {
        for (int i = 0; i < count; ++i)
            shadows.update(delta, world);
    }

    SceneShadows shadows{"town"};
    FakeWorld world;
};

TEST_F(SceneShadowsTest, ShadowFadesInAndOutWithItsLight)
{
    shadows.addCaster(7);
    world.casters[7].lights = {3};
    steps(2);
    ASSERT_NE(record(7, 3), nullptr);
    EXPECT_FLOAT_EQ(record(7, 3)->fade, 0.5f);
    steps(2);
    EXPECT_FLOAT_EQ(record(7, 3)->fade, 1.0f);

    // The light stops reaching the caster: a one-second fade-out, then the record goes.
    world.casters[7].lights.clear();
    steps(1);
    EXPECT_FLOAT_EQ(record(7, 3)->fade, 0.75f);
    steps(3);
    ASSERT_NE(record(7, 3), nullptr);
    EXPECT_FLOAT_EQ(record(7, 3)->fade, 0.0f);
    steps(1);
    EXPECT_EQ(record(7, 3), nullptr);
}

TEST_F(SceneShadowsTest, LightReturningDuringFadeOutFadesBackFromCurrentValue)
{
    shadows.addCaster(7);
    world.casters[7].lights = {3};
    steps(4);
    world.casters[7].lights.clear();
    steps(2);
    EXPECT_FLOAT_EQ(record(7, 3)->fade, 0.5f);
    world.casters[7].lights = {3};
    steps(1);
    EXPECT_FLOAT_EQ(record(7, 3)->fade, 0.625f); // a fade of 1 s from 0.5 to 1
    steps(4);
    EXPECT_FLOAT_EQ(record(7, 3)->fade, 1.0f);
    EXPECT_FALSE(record(7, 3)->flags & ShadowCasterRecord::kStale);
}

TEST_F(SceneShadowsTest, InvisibleCasterLosesItsShadowsAtOnce)
{
    shadows.addCaster(7);
    world.casters[7].lights = {3, 4};
    steps(4);
    world.casters[7].takesPart = false;
    steps(1);
    EXPECT_TRUE(shadows.findCaster(7)->records.empty());
}

TEST_F(SceneShadowsTest, NothingMovesWithoutTheTexture)
{
    shadows.textureReleased();
    shadows.addCaster(7);
    world.casters[7].lights = {3};
    steps(2);
    EXPECT_TRUE(shadows.findCaster(7)->records.empty());
}

// A 1024 atlas with tiles of 256 at least: two of 512, then eight of 256 in the remaining half.
TEST_F(SceneShadowsTest, NearestCastersTakeTheTilesFirst)
{
    ASSERT_EQ(shadows.atlas().tiles().size(), 2u + 8u);
    for (uint32_t handle = 1; handle <= 11; ++handle) {
        shadows.addCaster(handle);
        world.casters[handle] = {true, {100}, float(20 - handle)};
    }
    steps(1);
    EXPECT_EQ(record(11, 100)->tileSize, 512); // nearest
    EXPECT_EQ(record(10, 100)->tileSize, 512);
    EXPECT_EQ(record(9, 100)->tileSize, 256);
    EXPECT_EQ(record(2, 100)->tileSize, 256);
    EXPECT_FALSE(record(1, 100)->hasTile()); // farthest: no tile left
    EXPECT_EQ(record(1, 100)->tileIndex, -1);
}

TEST_F(SceneShadowsTest, EqualDistancesPutTheLaterCasterFirst)
{
    shadows.textureCreated(1024, 512, 1024, 512); // two tiles
    for (uint32_t handle : {1u, 2u, 3u}) {
        shadows.addCaster(handle);
        world.casters[handle] = {true, {100}, 5.0f};
    }
    steps(1);
    EXPECT_FALSE(record(1, 100)->hasTile());
    EXPECT_EQ(record(3, 100)->tileIndex, 0);
    EXPECT_EQ(record(2, 100)->tileIndex, 1);
}

TEST(ShadowTileAtlasTest, AtlasSizeFollowsQualityAndSoftShadows)
{
    struct Case {
        int32_t quality;
        bool soft;
        int32_t width;
    };
    const ShadowSettings settings;
    for (const Case& c : {Case{2, false, 4096}, Case{1, false, 2048}, Case{0, false, 1024}, Case{2, true, 1024},
                          Case{0, true, 1024}}) {
        int32_t w = 0;
        int32_t h = 0;
        ShadowTileAtlas::atlasSize(settings, c.quality, c.soft, w, h);
        EXPECT_EQ(w, c.width) << c.quality << c.soft;
        EXPECT_EQ(h, c.width) << c.quality << c.soft;
    }
}

TEST(ShadowTileAtlasTest, LevelsHalveAndSmallestTileOfZeroEnds)
{
    ShadowTileAtlas atlas;
    atlas.build(64, 64, 64, 16);
    // Level 1: one column of 32 (two tiles); level 2: the remaining 32 columns of 16 (eight tiles).
    ASSERT_EQ(atlas.tiles().size(), 10u);
    EXPECT_EQ(atlas.tiles()[1].index, 1);
    EXPECT_FLOAT_EQ(atlas.tiles()[1].v, 0.5f);
    EXPECT_EQ(atlas.tiles()[2].size, 16);
    EXPECT_EQ(atlas.tiles()[2].index, 0);
    EXPECT_FLOAT_EQ(atlas.tiles()[2].u, 0.5f);
    EXPECT_FLOAT_EQ(atlas.tiles()[2].width, 0.25f);
    EXPECT_FLOAT_EQ(atlas.tiles()[2].levelScale, 4.0f);

    // A smallest tile of 0 counts as 1 (the layout must end).
    ShadowTileAtlas zero;
    zero.build(8, 8, 8, 0);
    ShadowTileAtlas one;
    one.build(8, 8, 8, 1);
    EXPECT_EQ(zero.tiles().size(), one.tiles().size());
    EXPECT_EQ(zero.tiles().back().size, 1);
}

TEST(SceneShadowsRegistryTest, DuplicatesAreRefused)
{
    test::LogCapture log;
    SceneShadows shadows("town");
    EXPECT_TRUE(shadows.addCaster(9));
    EXPECT_TRUE(shadows.addCaster(4));
    EXPECT_FALSE(shadows.addCaster(9));
    EXPECT_TRUE(shadows.addReceiver(5));
    EXPECT_FALSE(shadows.addReceiver(5));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Shadow: Can't add shadow caster object [null] to scene [town]: Already registered",
                               "Shadow: Can't add shadow receiver object [null] to scene [town]: Already registered"}));
    ASSERT_EQ(shadows.casters().size(), 2u);
    EXPECT_EQ(shadows.casters()[0].handle, 4u);
    EXPECT_TRUE(shadows.removeCaster(4));
    EXPECT_FALSE(shadows.removeCaster(4));
    EXPECT_TRUE(shadows.removeReceiver(5));
    EXPECT_FALSE(shadows.removeReceiver(5));
}

// Models register at push (a registration a load restored keeps its records) and leave at pop.
TEST(SceneShadowsRegistryTest, ModelsRegisterOnceAndLeaveWithBothRegistrations)
{
    test::LogCapture log;
    Scene scene("yard");
    scene.registerShadowModel(7, true, true);
    scene.shadows().casters()[0].records.emplace_back();
    scene.registerShadowModel(7, true, true);
    scene.registerShadowModel(8, false, false);
    EXPECT_TRUE(log.texts().empty());
    ASSERT_EQ(scene.shadows().casters().size(), 1u);
    EXPECT_EQ(scene.shadows().casters()[0].records.size(), 1u);
    EXPECT_EQ(scene.shadows().receivers(), std::vector<uint32_t>{7});
    scene.unregisterShadowModel(7);
    EXPECT_TRUE(scene.shadows().casters().empty());
    EXPECT_TRUE(scene.shadows().receivers().empty());
}

// The blur radius comes from the light set of the main character when it casts a shadow, else
// of the first caster that does.
TEST(SceneShadowsRegistryTest, TheMainCharacterElseTheFirstShadowedCasterGivesTheBlur)
{
    SceneShadows shadows("town");
    for (uint32_t handle : {3u, 5u, 9u})
        shadows.addCaster(handle);
    EXPECT_EQ(shadowBlurCaster(shadows, 5), nullptr); // no records yet
    shadows.casters()[1].records.emplace_back();
    shadows.casters()[2].records.emplace_back();
    EXPECT_EQ(shadowBlurCaster(shadows, 9)->handle, 9u);
    EXPECT_EQ(shadowBlurCaster(shadows, 3)->handle, 5u);
    EXPECT_EQ(shadowBlurCaster(shadows, 0)->handle, 5u);
    Scene scene("yard"); // no casters, no library: the configured radius
    EXPECT_EQ(scene.shadowBlurRadius(2.5f), 2.5f);
}

// The frame's shadow step: nothing at detail level 0 or with shadows off; a texture that
// cannot be made turns shadows off for good.
TEST(SceneShadowFrameTest, ATextureThatCannotBeMadeTurnsShadowsOff)
{
    test::LogCapture log;
    VideoSettings video;
    MaterialEnvironment env;
    env.video = &video;
    MaterialEnvironment::setCurrent(&env);
    Scene scene("yard");
    video.details = 0;
    EXPECT_TRUE(scene.renderShadowTexture());
    video.details = 2;
    video.shadows = 0;
    EXPECT_TRUE(scene.renderShadowTexture());
    EXPECT_TRUE(log.texts().empty());
    video.shadows = 2; // no texture registry: no shadow target
    EXPECT_FALSE(scene.renderShadowTexture());
    EXPECT_STREQ(scene.shadows().texture().name(), "");
    EXPECT_TRUE(scene.renderShadowTexture());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Can't initialize shadow core texture. Shadows disabled"});
    scene.renderShadowsForCurrentLight(); // no texture: no receivers drawn
    MaterialEnvironment::setCurrent(nullptr);
}

TEST(ShadowCasterRecordTest, PassRecordCarriesTileFadeAndProjection)
{
    ShadowCasterRecord r;
    r.lightDirection = {0, -1, 0};
    r.casterCentre = {1, 2, 3};
    r.tileRect = {0.5f, 0.25f, 0.125f, 0.125f};
    r.fade = 0.75f;
    r.projection[12] = 4.0f;
    EXPECT_FALSE(r.render()); // no tile
    r.tileSize = 256;
    EXPECT_FALSE(r.render()); // no light, no caster
    const ShadowPassRecord p = r.passRecord();
    EXPECT_EQ(p.lightDirection.y, -1.0f);
    EXPECT_EQ(p.lightPosition.z, 3.0f);
    EXPECT_EQ(p.offsetX, 0.5f);
    EXPECT_EQ(p.offsetY, 0.25f);
    EXPECT_EQ(p.width, 0.125f);
    EXPECT_EQ(p.strengthFactor, 0.75f);
    EXPECT_EQ(p.shadowMatrix.m[3][0], 4.0f);
    EXPECT_FALSE(p.hasLightData);
}

Bytes recordBytes(uint32_t caster, uint32_t light, double progress)
{
    Bytes b;
    b.f32(0).f32(-1).f32(0);                   // 0: light direction
    b.f32(1).f32(2).f32(3);                    // 12: light position
    b.u32(ShadowCasterRecord::kActive);        // 24: flags
    b.u32(caster).u32(light);                  // 28, 32
    b.f32(0.5f).f32(0.0f).f32(1.0f);           // 36: fade value, start, target
    b.u32(0).u32(0);                           // 48: elapsed (f64, overwritten below)
    const uint64_t p = std::bit_cast<uint64_t>(progress);
    for (int i = 0; i < 8; ++i)
        b.data[b.data.size() - 8 + size_t(i)] = uint8_t(p >> (8 * i));
    const uint64_t d = std::bit_cast<uint64_t>(1.0);
    for (int i = 0; i < 8; ++i)
        b.u8(uint8_t(d >> (8 * i)));           // 56: duration
    return b;
}

// The registry's state by its table of offsets: the saved elapsed time and duration give way to
// a 0.1 s fade after the load.
TEST(SceneShadowsStateTest, GoldenStateReadsAndFinishesItsFadesWithinATenthOfASecond)
{
    Bytes file;
    file.u32(1).u32(7).u32(1).append(recordBytes(7, 3, 0.5)).u32(1).u32(8);
    ASSERT_EQ(recordBytes(7, 3, 0.5).data.size(), ShadowCasterRecord::kStateSize);
    MemoryStream in = file.stream();
    SceneShadows shadows("town");
    ASSERT_EQ(shadows.readState(in), int32_t(file.data.size()));
    const ShadowCasterRecord& r = shadows.casters().at(0).records.at(0);
    EXPECT_EQ(r.light, 3u);
    EXPECT_FLOAT_EQ(r.casterCentre.z, 3.0f);
    EXPECT_EQ(r.progress, 0.0);
    EXPECT_EQ(r.duration, 0.1);
    EXPECT_EQ(r.tileIndex, -1);
    EXPECT_EQ(shadows.receivers(), std::vector<uint32_t>{8});

    FakeWorld world;
    world.casters[7].lights = {3};
    shadows.textureCreated(1024, 1024, 1024, 256);
    shadows.update(0.1, world);
    EXPECT_FLOAT_EQ(shadows.casters()[0].records[0].fade, 1.0f);
    EXPECT_LT(shadows.casters()[0].records[0].progress, 0.0);

    // Written back: the same layout with the load's fade times.
    MemoryStream out;
    SceneShadows reread("town");
    MemoryStream again = file.stream();
    reread.readState(again);
    ASSERT_EQ(reread.writeState(out), int32_t(file.data.size()));
    Bytes expected;
    expected.u32(1).u32(7).u32(1).append(recordBytes(7, 3, 0.0)).u32(1).u32(8);
    const uint64_t d = std::bit_cast<uint64_t>(0.1);
    for (int i = 0; i < 8; ++i)
        expected.data[12 + 56 + size_t(i)] = uint8_t(d >> (8 * i));
    EXPECT_EQ(test::bytesOf(out), expected.data);
}

TEST(SceneShadowsStateTest, BrokenStatesAreRefused)
{
    const Bytes record = recordBytes(7, 3, 0.0);
    const Bytes cases[] = {
        Bytes().u32(1),                                                              // caster count beyond the bytes
        Bytes().u32(1).u32(7).u32(2).append(record),                                 // record count beyond the bytes
        Bytes().u32(2).u32(7).u32(0).u32(7).u32(0).u32(0),                           // the same caster twice
        Bytes().u32(1).u32(7).u32(2).append(record).append(record).u32(0),           // the same light twice
        Bytes().u32(0).u32(2).u32(8).u32(8),                                         // the same receiver twice
    };
    for (const Bytes& bytes : cases) {
        MemoryStream in = bytes.stream();
        SceneShadows shadows("town");
        EXPECT_LT(shadows.readState(in), 0);
    }
}

} // namespace
} // namespace qm
