/*
 * Checks how a material turns its description into blend, alpha test, pass and kind values, and
 * how binding, colouring and texture allocation act on the result. The usual order is start to
 * package the textures, init with a description, then allocate or bind; materials that took
 * textures give them back with releaseTextures before they go out of scope. Tests that read only
 * the material's own values start without shaders, while the binding test loads them and reads the
 * shader set's draw state. Log checks count from a mark taken beforehand, so earlier messages do
 * not matter.
 */
#include "MaterialFixture.h"
#include "render/material/MaterialKindTable.h"
#include "render/texture/DXTextureHandler.h"

#include <gtest/gtest.h>
#include <limits>

namespace qm {
namespace {

using Texts = std::vector<std::string>;

class MaterialTest : public test::MaterialFixture {
protected:
    // Matches a whole message, not a part of one, so the tests pin the exact wording of the log.
    bool contains(const Texts& texts, const std::string& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

// Pass kind and pass count are checked apart because they do not move together: the blended byte
// gives one extra pass but keeps pass kind 2, while the other rows with an extra pass have pass
// kind 1.
TEST_F(MaterialTest, OpacityAndSpecialBlendingChooseBlendAlphaTestAndPassKind)
{
    struct Case {
        float opacity;
        int32_t special;
        uint8_t blended;
        int32_t kind;
        int32_t blend, alphaTest, passKind, passCount;
    };
    const Case cases[] = {
        {0.5f, 0, 0, 3, 2, 2, 1, 1},  // transparent: blended with alpha, one more pass
        {1.0f, 0, 0, 3, 0, 0, 2, 0},  // opaque
        {1.0f, 1, 0, 3, 7, 2, 1, 1},  // additive whatever the opacity
        {0.3f, 1, 0, 3, 7, 2, 1, 1},
        {1.0f, 2, 0, 3, 5, 2, 1, 1},  // darkening
        {1.0f, 0, 1, 3, 3, 2, 2, 1},  // the blended byte: mode 3, one more pass from init
        {1.0f, 0, 0, 27, 2, 2, 1, 1}, // water is always blended
    };
    start({}, false);
    for (const Case& c : cases) {
        MaterialDesc d = desc(c.kind);
        d.opacity = c.opacity;
        d.specialBlending = c.special;
        d.blended = c.blended;
        // A new material for each row, so nothing set by one row's init can carry over into the
        // next.
        Material m;
        m.init(d);
        EXPECT_EQ(m.blendMode(), c.blend) << c.opacity << " " << c.special;
        EXPECT_EQ(m.alphaTest(), c.alphaTest) << c.opacity << " " << c.special;
        EXPECT_EQ(m.passKind(), c.passKind) << c.opacity << " " << c.special;
        EXPECT_EQ(m.passCount(), c.passCount) << c.opacity << " " << c.special;
        EXPECT_EQ(m.opacityCopy(), c.opacity);
        EXPECT_TRUE(m.flags() & Material::kVisible);
    }

    Material m;
    m.init(desc(3));
    // Zero opacity hides the material through its flags alone: both kOpaque and kVisible must be
    // clear, yet opacity() still reads 1. Code that wants to know whether to draw has to look at
    // the flags.
    m.setOpacity(0.0f);
    EXPECT_FALSE(m.flags() & (Material::kOpaque | Material::kVisible));
    EXPECT_EQ(m.opacity(), 1.0f); // keeps its old value
}

TEST_F(MaterialTest, NextPassLevelAsksForItsLevelsWithinItsPassKind)
{
    start({}, false);
    // Results for pass counts 3, 2 and 1, found through expected[3 - count]. They line up with 10
    // + count against the level 12: 13 lies above it, 12 meets it and 11 falls below it.
    const int32_t expected[] = {13, 0, -2};
    for (int32_t count = 3; count >= 1; --count) {
        MaterialDesc d = desc(3);
        d.extraPasses = count;
        Material m;
        m.init(d);
        ASSERT_EQ(m.passCount(), count);
        EXPECT_EQ(m.nextPassLevel(10, m.passKind(), 12), expected[3 - count]) << count;
        // 3 - passKind swaps pass kinds 1 and 2, so this asks on behalf of the other kind and must
        // get -1.
        EXPECT_EQ(m.nextPassLevel(10, 3 - m.passKind(), 12), -1);
        // The key of an element far beyond the key's range (saturated to the lowest) is
        // already drawn at every level, as any far element's.
        for (const int32_t level : {0, 12, std::numeric_limits<int32_t>::max()})
            EXPECT_EQ(m.nextPassLevel(std::numeric_limits<int32_t>::min(), m.passKind(), level), -2) << level;
    }
}

TEST_F(MaterialTest, BindingSetsBlendAlphaTestAndFogTowardsTheSceneOrBlack)
{
    start({dds("diff")});
    // The expectations below use entries 7 and 8 as fog start and end, and entries 9 to 11 as the
    // fog colour.
    const float scene[12] = {0.5f, 6, 50, 0.5f, 0.4f, 1, 0.9f, 100, 900, 0.8f, 0.6f, 0.4f};
    env.sceneRenderSettings = scene;
    // A reference, so each later bind shows through it without fetching the state again.
    ShaderDrawState& state = set.drawState();

    Material plain;
    plain.init(desc(3));
    // The factor scales the scene's fog colour towards black: 0.8 x 0.5 = 0.4 for red and 0.4 x
    // 0.5 = 0.2 for blue.
    plain.setFogFactor(0.5f);
    plain.bind(nullptr);
    EXPECT_EQ(state.fogMode, 1);
    EXPECT_EQ(state.fogStart, 100.0f);
    EXPECT_EQ(state.fogEnd, 900.0f);
    EXPECT_FLOAT_EQ(state.fogColor[0], 0.4f);
    EXPECT_FLOAT_EQ(state.fogColor[2], 0.2f);

    MaterialDesc d = desc(3);
    d.specialBlending = 1;
    Material additive;
    additive.init(d);
    additive.bind(nullptr);
    EXPECT_EQ(state.blendMode, 7);
    EXPECT_EQ(state.alphaTest, 2);
    EXPECT_FALSE(state.blendApplied);
    // An additive surface has to fade to black in fog. Adding the scene's fog colour would
    // brighten what lies behind instead of letting the surface vanish.
    EXPECT_EQ(state.fogColor[0], 0.0f);
    EXPECT_EQ(state.fogColor[1], 0.0f);

    d = desc(3);
    d.colorGroup = 1; // drawn without fog
    Material unfogged;
    unfogged.init(d);
    unfogged.bind(nullptr);
    EXPECT_EQ(state.fogMode, 0);
}

TEST_F(MaterialTest, KindsOutsideTheTableAndFailuresBecomeTheRedFailedMaterial)
{
    start({}, false);
    const size_t mark = logTexts().size();
    MaterialDesc d = desc(99);
    Material m;
    m.init(d);
    EXPECT_EQ(m.kind(), MaterialKindTable::kFailedKind);
    EXPECT_EQ(m.color(Material::Ambient), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(m.color(Material::GlobalColor), (std::array<float, 4>{1, 0, 0, 0}));
    EXPECT_EQ(m.opacityCopy(), 0.0f);
    EXPECT_EQ(m.ambient(), Material::AMBIENT_BASE);
    EXPECT_TRUE(m.flags() & Material::kVisible); // still drawn by the failed pass
    // The message names the kind that was asked for, 99, not the failed kind that replaced it.
    // Comparing the whole list also proves that init logged this one line and nothing else.
    EXPECT_EQ(logSince(mark), Texts{"Failed material [99]: [AMBIENT=0][ENVMAP=0][SPEC=0][TERRAIN=0][NMAP=0]"});
    m.fail(); // failing again is not logged again
    EXPECT_EQ(logSince(mark).size(), 1u);

    Material negative;
    // A kind below the table is replaced too. The number is written out here, so renumbering the
    // kinds would show up.
    negative.init(desc(-1));
    EXPECT_EQ(negative.kind(), 61);
}

// The kind and side mode the draws read sit beside the flags: they follow the description
// through init, failure and reset.
TEST_F(MaterialTest, KindAndSideModeFollowTheDescription)
{
    start({}, false);
    // Compares with the material's own description, not with d. Since fail changes the kind, it
    // has to change the stored description as well, or the two would drift apart.
    const auto follows = [](const Material& m) {
        EXPECT_EQ(m.kind(), m.desc().kind);
        EXPECT_EQ(m.storedSideMode(), m.desc().stored56);
    };
    MaterialDesc d = desc(7);
    d.stored56 = 2;
    Material m;
    follows(m);
    m.init(d);
    follows(m);
    EXPECT_EQ(m.storedSideMode(), 2);
    m.fail();
    follows(m);
    m.reset();
    follows(m);
    // Reset does not keep the 2 from the description, nor does it clear to 0: the side mode goes
    // back to 1.
    EXPECT_EQ(m.storedSideMode(), 1);
}

TEST_F(MaterialTest, ColoursComeFromTheLightSetGroupDoubled)
{
    start({}, false);
    MaterialColorSet group;
    group.colour = {{{0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f},
                     {0.4f, 0.4f, 0.4f}, {0.5f, 0.5f, 0.5f}, {0.25f, 0.5f, 1.0f}}};
    // The colour group is an index into this list. Set 0 stays at its defaults, so reading the
    // wrong set would miss the values expected below.
    std::vector<MaterialColorSet> sets(2, MaterialColorSet{});
    sets[1] = group;
    MaterialDesc d = desc(3);
    d.colorGroup = 1;
    d.envFactor = {1.0f, 0.5f, 0.5f};
    Material m;
    m.init(d);
    m.setColors(sets);
    // Entry 2 of the group doubled: 2 x 0.3 = 0.6. Diffuse comes from entry 3 in the same way, 2 x
    // 0.4 = 0.8.
    EXPECT_FLOAT_EQ(m.color(Material::Ambient)[0], 0.6f);
    EXPECT_EQ(m.color(Material::Ambient)[3], 1.0f); // alphas stay
    EXPECT_FLOAT_EQ(m.color(Material::DiffuseColor)[0], 0.8f);
    EXPECT_FLOAT_EQ(m.color(Material::SpecularColor)[0], 0.5f);
    // The environment colour is also multiplied by envFactor: 0.25 x 2 x 1.0 = 0.5 for red and 1.0
    // x 2 x 0.5 = 1.0 for blue.
    EXPECT_FLOAT_EQ(m.color(Material::EnvironmentColor)[0], 0.5f);
    EXPECT_FLOAT_EQ(m.color(Material::EnvironmentColor)[2], 1.0f);
    EXPECT_FLOAT_EQ(m.color(Material::MainColor)[0], 0.4f);
    EXPECT_FLOAT_EQ(m.color(Material::GlobalColor)[0], 0.2f);

    // A group the light set does not have leaves the colours as they were.
    d.colorGroup = 5;
    Material outside;
    outside.init(d);
    // Plain auto takes a copy, so the comparison after setColors is with the old value and not
    // with the colour itself.
    const auto before = outside.color(Material::Ambient);
    outside.setColors(sets);
    EXPECT_EQ(outside.color(Material::Ambient), before);
}

TEST_F(MaterialTest, SpecularEnvironmentMaskAndNormalMapsFollowTheKindAndTheTextures)
{
    // The package has the specular map but no normal map. A missing normal map only turns normal
    // mapping off and allocate still succeeds, unlike the missing specular map in the next test.
    start({dds("diff"), dds("diff-s")}, false);
    video.details = 1;
    size_t mark = logTexts().size();
    Material m;
    m.init(desc(34)); // specular map, environment mask, normal map allowed
    EXPECT_TRUE(m.allocate());
    EXPECT_EQ(m.specular(), Material::SPECULAR_MAP);
    EXPECT_EQ(m.envMap(), 4);
    EXPECT_EQ(m.normalMap(), 0);
    EXPECT_FALSE(m.slot(Material::NormalMap).used());
    Texts texts = logSince(mark);
    EXPECT_TRUE(contains(texts, "Can't allocate NormalMap texture [diff]."));
    EXPECT_TRUE(contains(texts, "Expected compressed normal map for diffuse texture [diff]. Material nmap disabled"));
    // False here means the textures are already held, not that loading failed; the log line tells
    // the two apart.
    EXPECT_FALSE(m.allocate());
    EXPECT_EQ(logTexts().back(), "Material already allocated");
    m.releaseTextures(false);
}

TEST_F(MaterialTest, AMissingSpecularTextureLeavesTheMaterialUnallocated)
{
    start({dds("diff")}, false);
    video.details = 1;
    const size_t mark = logTexts().size();
    Material m;
    m.init(desc(2));
    // Allocation fails part way: the diffuse texture loaded before the failure stays held, which
    // is why the test still ends with a release.
    EXPECT_FALSE(m.allocate());
    EXPECT_TRUE(contains(logSince(mark), "Can't allocate Specular texture [diff]."));
    EXPECT_EQ(m.envMap(), 4); // the specular slot is still in use, so the mask variant stays
    EXPECT_TRUE(m.slot(Material::Specular).used());
    EXPECT_EQ(m.slot(Material::Specular).handler(), nullptr);

    // Allocating again without a release keeps the textures it holds.
    DXTextureHandler* diffuse = m.slot(Material::Diffuse).handler();
    EXPECT_FALSE(m.allocate());
    EXPECT_TRUE(contains(logSince(mark), "Material Diffuse texture [diff] already allocated. Can't allocate twice"));
    EXPECT_EQ(m.slot(Material::Diffuse).handler(), diffuse);
    // The second attempt must not take another reference. With a count of 2, the single release
    // below would leave the texture in memory.
    EXPECT_EQ(diffuse->referenceCount(), 1);
    m.releaseTextures(false);
}

TEST_F(MaterialTest, DetailZeroAllocatesDiffuseLightmapAndSpecularOnly)
{
    start({dds("diff"), dds("lm"), dds("diff-s"), dds("env"), dds("diff-n2")}, false);
    video.details = 0;
    MaterialDesc d = desc(34, "diff", "lm");
    // The environment and normal map textures are both in the package, so their empty handlers
    // below come from detail level 0 and not from missing files.
    d.handles[MaterialDesc::Environment].init("env", TextureHandle::kFlat, 1, 1, 0);
    Material m;
    m.init(d);
    ASSERT_TRUE(m.allocate());
    EXPECT_NE(m.slot(Material::Diffuse).handler(), nullptr);
    EXPECT_NE(m.slot(Material::Lightmap).handler(), nullptr);
    EXPECT_EQ(m.slot(Material::Environment).handler(), nullptr);
    EXPECT_EQ(m.slot(Material::NormalMap).handler(), nullptr);
    EXPECT_EQ(m.ambient(), Material::AMBIENT_LM);
    m.releaseTextures(false);
}

TEST_F(MaterialTest, AtSeventeenByTenAtSignTexturesArePointFiltered)
{
    start({}, false);
    video.res_width = 1280;
    video.res_height = 1024;
    Material m;
    m.init(desc(3, "@font"));
    EXPECT_EQ(m.textureClass(Material::Diffuse), 13);
    EXPECT_EQ(m.textureClass(Material::Lightmap), 1);
    video.res_width = 1024;
    video.res_height = 768;
    // Init runs again after the size change, so the class read next belongs to 1024 by 768.
    m.init(desc(3, "@font"));
    EXPECT_EQ(m.textureClass(Material::Diffuse), 0);
}

TEST_F(MaterialTest, SameStateComparesModesClampedAmbientAndTextures)
{
    start({dds("diff"), dds("other")}, false);
    Material a, b, c;
    a.init(desc(3));
    b.init(desc(3));
    c.init(desc(3, "other"));
    ASSERT_TRUE(a.allocate() && b.allocate() && c.allocate());
    // {2, 1, 1, 1} and {1, 3, 1, 1} differ as stored but become equal once values above 1 are cut
    // to 1.
    a.color(Material::Ambient) = {2.0f, 1.0f, 1.0f, 1.0f};
    b.color(Material::Ambient) = {1.0f, 3.0f, 1.0f, 1.0f};
    EXPECT_TRUE(a.sameState(b)); // both clamp to white
    // The stored colour now reads 1 instead of 2, so the clamp is written back and comparing is
    // not a read-only step.
    EXPECT_EQ(a.color(Material::Ambient)[0], 1.0f);
    EXPECT_FALSE(a.sameState(c));
    b.setBlendMode(2);
    EXPECT_FALSE(a.sameState(b));
    a.releaseTextures(false);
    b.releaseTextures(false);
    c.releaseTextures(false);
}

} // namespace
} // namespace qm
