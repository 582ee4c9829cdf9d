/*
 * Runs element passes on a fake element and checks what they asked for: the shader key, variant
 * name, blend mode and fog of the recorded draws, and the constants, render states and log texts
 * left behind. A test adds materials, gives the element its lights and calls a pass directly or
 * through ElementPassTable. Draw records pile up over the calls until a test clears them, so
 * indices and counts refer to everything since then. The tests release their materials' textures
 * themselves at the end.
 */
#include "MaterialFixture.h"
#include "render/pass/ElementPassTable.h"
#include "render/pass/ElementPasses.h"
#include "render/shader/MultyShaderWater20.h"
#include "render/shader/MultyShaderWaterNorm20.h"
#include "render/shader/ShaderEntry.h"
#include "render/texture/DXTextureHandler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qm {
namespace {

using Key = MultyShaderDynamic20::Setup;
using Texts = std::vector<std::string>;

class ElementPassTest : public test::MaterialFixture {
protected:
    void SetUp() override
    {
        start({dds("diff"), dds("lm"), dds("env"), dds("diff-s"), dds("shadow"), dds("water20_wave"),
               dds("water20_normal")});
        // Tests that need level 0 or 2 change this before they call the pass.
        video.details = 1;
    }

    // The result of allocate is not checked here; a test that depends on it has to assert the
    // material's state itself.
    Material& add(const MaterialDesc& d)
    {
        Material& m = element.addMaterial(d);
        m.allocate();
        return m;
    }

    // The pixel variant the material shader selects for a key.
    std::string dynPixel(const Key& k)
    {
        // The key belongs to the shared shader set, so it is swapped in only for asking the name
        // and put back after; otherwise the question would change the state that later code finds.
        Key& key = set.dynamic20().key();
        const Key kept = key;
        key = k;
        std::string name = set.dynamic20().pixelVariantName();
        key = kept;
        return name;
    }

    test::FakeElement element;
};

TEST_F(ElementPassTest, TheSecondLightIsAddedWithoutAmbientOrEnvironment)
{
    Material& m = add(desc(7)); // ENVMAP 3
    test::FakeLight light(PassLight::kLightsGroup0);
    // The same light twice, so the differences between the two draws come from the light pass
    // number, 0 and then 1, and not from the light.
    element.lights = {&light, &light};
    renderElementLitPass(element, 0, 0, 0, 0);
    renderElementLitPass(element, 0, 1, 1, 0);
    ASSERT_EQ(element.draws.size(), 2u);
    EXPECT_EQ(element.draws[0].key.ambient, m.ambient());
    EXPECT_EQ(element.draws[0].key.envMap, 3);
    // A light without the kPoint flag gives 2 here; with the flag the next test gets 1.
    EXPECT_EQ(element.draws[0].key.light, 2);
    EXPECT_EQ(element.draws[0].blend, 0);
    // The first draw has already put ambient and reflection on the screen. This one is added on
    // top (blend 7), so repeating them would count them twice.
    EXPECT_EQ(element.draws[1].key.ambient, 0);
    EXPECT_EQ(element.draws[1].key.envMap, 0);
    EXPECT_EQ(element.draws[1].blend, 7);
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, ABlendedEnvironmentMaterialAddsItsReflectionUnlit)
{
    MaterialDesc d = desc(7);
    d.opacity = 0.5f; // blend mode 2
    Material& m = add(d);
    test::FakeLight light(PassLight::kLightsGroup0 | PassLight::kPoint);
    element.lights = {&light};
    // One call makes both draws: the base lit but without its reflection, then the reflection
    // alone, added over it.
    renderElementLitPass(element, 0, 0, 0, 0);
    ASSERT_EQ(element.draws.size(), 2u);
    EXPECT_EQ(element.draws[0].key.envMap, 0);
    EXPECT_EQ(element.draws[0].key.light, 1);
    EXPECT_EQ(element.draws[0].blend, 2);
    EXPECT_EQ(element.draws[1].key.envMap, 3);
    EXPECT_EQ(element.draws[1].key.light, 0);
    EXPECT_EQ(element.draws[1].key.specular, 0);
    EXPECT_EQ(element.draws[1].key.ambient, 0);
    EXPECT_EQ(element.draws[1].blend, 7);
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, WithoutALightSpecularAndNormalMapGoUnlessLightmapped)
{
    MaterialDesc d = desc(13); // specular map wanted at detail 1
    d.boneCount = 7;
    Material& m = add(d);
    ASSERT_EQ(m.ambient(), Material::AMBIENT_BASE);
    ASSERT_EQ(m.specular(), Material::SPECULAR_MAP);
    renderElementLitPass(element, 0, -1, -1, 0);
    ASSERT_EQ(element.draws.size(), 1u);
    // The material itself asks for a specular map, as asserted above; it is the key of this draw
    // that leaves it out for want of a light.
    EXPECT_EQ(element.draws[0].key.specular, 0);
    EXPECT_EQ(element.draws[0].key.normalMap, 0);
    EXPECT_EQ(element.draws[0].key.bones, 4); // at most four bones

    // The same kind with a lightmap gets AMBIENT_LM and keeps its specular in the key although no
    // light is given.
    Material& lm = add(desc(13, "diff", "lm"));
    video.details = 2;
    ASSERT_EQ(lm.ambient(), Material::AMBIENT_LM);
    renderElementLitPass(element, 1, -1, -1, 0);
    // Compared with the material's own value, not a constant, as the detail level has changed in
    // between.
    EXPECT_EQ(element.draws.back().key.specular, lm.specular());
    m.releaseTextures(false);
    lm.releaseTextures(false);
}

TEST_F(ElementPassTest, TheHighlightPulsesGreenAndStartsAtHalf)
{
    Material& m = add(desc(3));
    renderElementHighlightPass(element, 0, -1, 0);
    ASSERT_EQ(element.draws.size(), 1u);
    // At clock 0 the sine is 0 and green stands at 0.5. Red is a fifth of green: 0.1 here, 0.2 at
    // the peak below.
    EXPECT_EQ(pixelConstant(shadervar::ColorAmbient), (std::vector<float>{0.1f, 0.5f, 0.1f, 1.0f}));
    clock = M_PI / 8; // sin(4t) = 1
    renderElementHighlightPass(element, 0, -1, 0);
    const auto c = pixelConstant(shadervar::ColorAmbient);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_FLOAT_EQ(c[0], 0.2f);
    EXPECT_EQ(element.draws.back().blend, 0);
    EXPECT_EQ(element.draws.back().fogMode, 0);
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, TheShadowReceiverSendsStrengthExponentAndBase)
{
    Material& m = add(desc(3));
    TextureHandle shadow;
    shadow.init("shadow", TextureHandle::kFlat, 3, 3, 0);
    ASSERT_TRUE(shadow.allocate(1, 0, 0, false));
    ShadowPassRecord record;
    record.strengthFactor = 0.75f;
    record.offsetX = 0.25f;
    record.offsetY = 0.5f;
    record.width = 0.25f;
    record.height = 0.5f;

    renderElementShadowReceiverPass(element, 0, record);
    EXPECT_TRUE(element.draws.empty()); // no scene
    // Both the scene and the shadow texture are set before the second call, which then draws.
    env.hasScene = true;
    env.shadowTexture = &shadow;
    renderElementShadowReceiverPass(element, 0, record);
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].blend, 2);
    EXPECT_EQ(element.draws[0].vertex, "VS_SHADOWCAST");
    // The first number is twice the strength factor, 2 x 0.75 = 1.5. Without light data the
    // exponent is 16 and the base 1/65536.
    EXPECT_EQ(record.receiverParameters(), (std::array<float, 4>{1.5f, 16.0f, 1.0f / 65536.0f, 0.0f}));
    // From here the record's own light values count: 1.5 x 0.5 = 0.75 for the strength, and a base
    // of 0 is passed on as 0, not replaced by the default.
    record.hasLightData = true;
    record.shadowStrength = 0.5f;
    record.shadowExponent = 2.0f;
    record.shadowBase = 0.0f;
    EXPECT_EQ(record.receiverParameters(), (std::array<float, 4>{0.75f, 2.0f, 0.0f, 0.0f}));
    // The environment holds a plain pointer to the local handle, so it is cleared before the
    // handle is released.
    env.shadowTexture = nullptr;
    shadow.release(false);
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, WaterTakesItsShaderByTheWaterSettingAndTheFixedPassAtDetailZero)
{
    Material& m = add(desc(26));
    test::FakeLight light(PassLight::kLightsGroup0);
    element.lights = {&light};
    // The third case shows that water 0 still takes the same pass as water 1; the last, that the
    // water setting does not count at detail level 0.
    const struct {
        int32_t details, water;
        ElementPassTable::Pass pass;
        const char* prefix;
    } cases[] = {
        {2, 2, ElementPassTable::Pass::Water, "ps-water20"},
        {2, 1, ElementPassTable::Pass::WaterNormal, "ps-waternorm20"},
        {1, 0, ElementPassTable::Pass::WaterNormal, "ps-waternorm20"},
        {0, 2, ElementPassTable::Pass::FixedWater, ""},
    };
    for (const auto& c : cases) {
        video.details = c.details;
        video.water = c.water;
        // Starts the count again for this case, as the element keeps its draws from the one
        // before.
        element.draws.clear();
        const auto pass = ElementPassTable::choose(m.kind(), c.details, c.water, false, false);
        EXPECT_EQ(pass, c.pass);
        ElementPassTable::run(pass, element, 0, 0, 0, 0);
        ASSERT_FALSE(element.draws.empty()) << c.details << " " << c.water;
        // The fixed pass makes a single draw even with a light, and has no pixel shader name to
        // compare, so the checks below do not apply to it.
        if (c.details == 0) {
            EXPECT_EQ(element.draws.size(), 1u);
            EXPECT_TRUE(element.draws[0].lod);
            EXPECT_EQ(renderState(DeviceStateCache::COLORVERTEX), 1u);
            EXPECT_EQ(renderState(DeviceStateCache::DIFFUSEMATERIALSOURCE), 0u); // back to the material
            continue;
        }
        // Unlike the lit pass, which draws its first light together with the base, water takes a
        // second draw for it.
        ASSERT_EQ(element.draws.size(), 2u); // the base, then the light added
        EXPECT_TRUE(element.draws[0].pixel.starts_with(c.prefix)) << element.draws[0].pixel;
        EXPECT_EQ(element.draws[1].blend, 7);
    }
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, AtDetailZeroALitLightmapHalvesItsFogAndAddsTheLights)
{
    const float scene[12] = {0.5f, 6, 50, 0.5f, 0.4f, 1, 0.9f, 100, 900, 1.0f, 1.0f, 1.0f};
    // The environment keeps a pointer to this local array, which therefore has to last through
    // both pass calls.
    env.sceneRenderSettings = scene;
    video.details = 0;
    Material& m = add(desc(9, "diff", "lm"));
    test::FakeLight light(PassLight::kLightsGroup0);
    element.lights = {&light};
    renderElementFixedLightmapLitPass(element, 0, 0);
    ASSERT_EQ(element.draws.size(), 2u);
    EXPECT_TRUE(element.draws[0].lod);
    // Half of the 1.0 that the same material gets below without a light.
    EXPECT_FLOAT_EQ(element.draws[0].fogColor[0], 0.5f);
    EXPECT_EQ(element.draws[0].blend, 0);
    EXPECT_FALSE(element.draws[1].lod);
    EXPECT_EQ(element.draws[1].blend, 7);
    EXPECT_EQ(renderState(DeviceStateCache::LIGHTING), 1u);
    // The light was put on the device once, for the added draw; the base draw did not ask for it.
    EXPECT_EQ(light.fixedCalls, 1);

    element.draws.clear();
    // A light index of -1 means no light: one draw only, with the fog at full colour.
    renderElementFixedLightmapLitPass(element, 0, -1);
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_FLOAT_EQ(element.draws[0].fogColor[0], 1.0f);
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, AFailedMaterialIsSkippedByEveryPassButTheFailedHighlightAndDebugOnes)
{
    Material& m = add(desc(3));
    m.fail();
    ASSERT_EQ(m.opacityCopy(), 0.0f);
    // These passes are called directly, past the table, so it is the passes themselves that refuse
    // the material.
    renderElementLitPass(element, 0, -1, -1, 0);
    renderElementAmbientPass(element, 0, -1, 0);
    renderElementWaterPass(element, 0, -1, -1, 0);
    renderElementRainMapPass(element, 0);
    renderElementFixedDiffusePass(element, 0);
    EXPECT_TRUE(element.draws.empty());
    renderElementFailedMaterialPass(element, 0, -1, 0);
    renderElementHighlightPass(element, 0, -1, 0);
    renderElementDebugPass(element, 0, -1, 0);
    // One draw each from the last three calls; the five before them added none.
    EXPECT_EQ(element.draws.size(), 3u);
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, KeysTheShadersLackLoseTheForbiddenDigitLoggedOncePerMaterial)
{
    Material& m = add(desc(7)); // ENVMAP 3
    test::FakeLight masked(PassLight::kLightsGroup0 | PassLight::kLightMask);
    element.lights = {&masked};
    const size_t mark = logTexts().size();
    renderElementLitPass(element, 0, 0, 0, 0);
    // Drawn a second time on purpose: the log comparison below still expects a single text.
    renderElementLitPass(element, 0, 0, 0, 0);
    ASSERT_EQ(element.draws.size(), 2u);
    Key fitted = element.draws[0].key;
    // The recorded key holds what was asked for, while the recorded variant name tells what was
    // drawn. The test clears the digit in its copy and compares the names.
    EXPECT_EQ(fitted.lMask, 1); // asked for
    fitted.lMask = 0;
    EXPECT_EQ(element.draws[0].pixel, dynPixel(fitted)); // drawn without
    EXPECT_EQ(m.kind(), 7); // not failed
    EXPECT_EQ(logSince(mark), Texts{"Material [7] has no shader for [LMASK=1][ENVMAP=3][PARALLAX=0][NMAP=0]: drawn "
                                    "with [LMASK=0][ENVMAP=3][PARALLAX=0][NMAP=0]"});

    // Terrain with an environment and a light: the environment goes.
    Material& terrain = add(desc(24));
    test::FakeLight plain(PassLight::kLightsGroup0);
    element.lights = {&plain};
    renderElementLitPass(element, 1, 0, 0, 0);
    EXPECT_EQ(terrain.kind(), 24);
    fitted = element.draws.back().key;
    // Makes sure that this is the terrain case before the environment is cleared; otherwise the
    // comparison would prove something else.
    ASSERT_EQ(fitted.terrain, 1);
    fitted.envMap = 0;
    EXPECT_EQ(element.draws.back().pixel, dynPixel(fitted));

    // Water lit by an attenuation map: the plain attenuation.
    video.water = 2;
    Material& water = add(desc(27));
    test::FakeLight mapped(PassLight::kLightsGroup0 | PassLight::kAttenuated | PassLight::kAttenuationMap);
    element.lights = {&mapped};
    renderElementWaterPass(element, 2, 0, 0, 0);
    EXPECT_EQ(water.kind(), 27);
    // Only the last text is compared, since the terrain draw may have logged its own.
    EXPECT_EQ(logTexts().back(), "Material [27] has no water shader for [LMODE=2]: drawn with [LMODE=1]");
    m.releaseTextures(false);
    terrain.releaseTextures(false);
    water.releaseTextures(false);
}

TEST_F(ElementPassTest, TheFailedPassDrawsRedWithoutBlendOrFog)
{
    Material& m = add(desc(7));
    m.fail();
    video.details = 2;
    // fail() has turned the kind into 61, which is why the table picks the failed pass and no
    // longer the lit one.
    const auto pass = ElementPassTable::choose(m.kind(), 2, 2, false, false);
    EXPECT_EQ(pass, ElementPassTable::Pass::FailedMaterial);
    ElementPassTable::run(pass, element, 0, -1, -1, 0);
    ASSERT_EQ(element.draws.size(), 1u);
    EXPECT_EQ(element.draws[0].key.ambient, Material::AMBIENT_BASE);
    // Kind 7 normally has an environment map of 3; the failed pass leaves it out, so the red is
    // not mixed with a reflection.
    EXPECT_EQ(element.draws[0].key.envMap, 0);
    EXPECT_EQ(element.draws[0].blend, 0);
    EXPECT_EQ(element.draws[0].fogMode, 0);
    EXPECT_EQ(pixelConstant(shadervar::ColorAmbient), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(pixelConstant(shadervar::ColorDiffuse), (std::vector<float>{1, 0, 0, 0}));
    // Called directly at level 0 the pass draws nothing, in line with the table, which has no pass
    // for kind 61 there.
    video.details = 0;
    element.draws.clear();
    renderElementFailedMaterialPass(element, 0, -1, 0);
    EXPECT_TRUE(element.draws.empty());
    m.releaseTextures(false);
}

class ElementPassHeightMaps : public ElementPassTest {
protected:
    // Replaces the base SetUp without calling it, so start runs once, with a texture set that
    // holds the files the height map materials need.
    void SetUp() override
    {
        start({dds("diff"), dds("diff-n2"), dds("diff-b"), dds("terr"), dds("terr-n2"), dds("terr-b"), dds("env")});
        video.details = 2;
    }
};

TEST_F(ElementPassHeightMaps, ParallaxTerrainIsDrawnUnlitFirstThenTheLightAdded)
{
    MaterialDesc d = desc(29);
    d.handles[MaterialDesc::Terrain].init("terr", TextureHandle::kFlat, 1, 1, 0);
    Material& m = add(d);
    // These checks come first because the split into two draws is expected of a material with
    // parallax and terrain together.
    ASSERT_TRUE(m.allocated());
    ASSERT_EQ(m.parallax(), 1);
    ASSERT_EQ(m.terrain(), 1);
    ASSERT_EQ(m.normalMap(), 1);
    test::FakeLight light(PassLight::kLightsGroup0);
    element.lights = {&light};
    renderElementLitPass(element, 0, 0, 0, 0);
    ASSERT_EQ(element.draws.size(), 2u);
    // One call with one light: the base goes first with light 0, and the light follows in a draw
    // of its own.
    EXPECT_EQ(element.draws[0].key.light, 0);
    EXPECT_EQ(element.draws[0].key.ambient, Material::AMBIENT_BASE);
    Key unlit = element.draws[0].key;
    unlit.normalMap = 0; // no shader has a normal map without light, environment or lightmap
    EXPECT_EQ(element.draws[0].pixel, dynPixel(unlit));
    EXPECT_EQ(element.draws[1].key.light, 2);
    EXPECT_EQ(element.draws[1].key.ambient, 0);
    // This key has a shader as it stands, so the name matches without clearing a digit.
    EXPECT_EQ(element.draws[1].pixel, dynPixel(element.draws[1].key));
    EXPECT_EQ(element.draws[1].blend, 7);
    EXPECT_EQ(m.kind(), 29);
    m.releaseTextures(false);
}

TEST_F(ElementPassHeightMaps, AnEnvironmentMaterialWithAHeightMapLosesTheParallax)
{
    MaterialDesc d = desc(33);
    d.handles[MaterialDesc::Environment].init("env", TextureHandle::kFlat, 1, 1, 0);
    Material& m = add(d);
    ASSERT_EQ(m.parallax(), 1);
    ASSERT_EQ(m.envMap(), 3);
    renderElementLitPass(element, 0, -1, -1, 0);
    ASSERT_EQ(element.draws.size(), 1u);
    Key drawn = element.draws[0].key;
    // The key still asks for parallax; only the variant drawn lacks it, and the environment stays.
    ASSERT_EQ(drawn.parallax, 1);
    drawn.parallax = 0;
    EXPECT_EQ(element.draws[0].pixel, dynPixel(drawn));
    EXPECT_EQ(m.kind(), 33);
    m.releaseTextures(false);
}

TEST_F(ElementPassTest, BindingPutsEachSlotOnItsSamplerStages)
{
    Material& m = add(desc(3));
    renderElementLitPass(element, 0, -1, -1, 0);
    // The shader of the last draw is still current after the pass, so its sampler registers can be
    // looked up.
    ShaderEntry* pixel = set.currentPixel();
    ASSERT_NE(pixel, nullptr);
    const VertexData* sampler = pixel->binder(shadervar::DiffuseMap);
    ASSERT_NE(sampler, nullptr);
    // The stage is read from the shader's own register and not assumed, as it may differ between
    // variants.
    const int32_t stage = sampler->registers()[0];
    EXPECT_EQ(set.drawState().stageTextures[size_t(stage)], m.slot(Material::Diffuse).handler()->texture());
    EXPECT_EQ(set.drawState().stageApplied[size_t(stage)], 1); // sent by the draw's commit
    EXPECT_EQ(cache.samplerState(stage, DeviceStateCache::ADDRESSU), 1u); // wrap
    m.releaseTextures(false);
}

// Derives from the base fixture and not from ElementPassTest, whose SetUp would already have
// started with the shaders.
class ElementPassNoShaders : public test::MaterialFixture {};

TEST_F(ElementPassNoShaders, WithoutTheShaderPackageMaterialsFailOnceAndStaySilent)
{
    start({dds("diff")}, false);
    video.details = 2;
    test::FakeElement element;
    Material& m = element.addMaterial(desc(6));
    m.allocate();
    const size_t mark = logTexts().size();
    // The first frame takes the lit pass and fails the material. In the next two the kind is 61,
    // so the failed pass is chosen; it has no shader either and draws and logs nothing.
    for (int frame = 0; frame < 3; ++frame) {
        const auto pass = ElementPassTable::choose(m.kind(), 2, 2, false, false);
        ElementPassTable::run(pass, element, 0, -1, -1, 0);
    }
    EXPECT_EQ(m.kind(), 61);
    EXPECT_EQ(logSince(mark), Texts{"Failed material [6]: [AMBIENT=1][ENVMAP=0][SPEC=0][TERRAIN=0][NMAP=0]"});
    EXPECT_TRUE(element.draws.empty());
    m.releaseTextures(false);
}

} // namespace
} // namespace qm
