/*
 * Steps through the shader keys of each uber shader and checks the package names and slots they
 * give. A pass starts with beginLoadPass, then nextVertexKey or nextPixelKey is called with true
 * for the first key and false for the following ones until it returns false. The current key lives
 * in the shader object, so names and slots are read between two steps. No device is needed, since
 * nothing is loaded.
 */
#include "core/paths/AppPaths.h"
#include "render/shader/MultyShaderDeph.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/MultyShaderParticle20.h"
#include "render/shader/MultyShaderVertexDebug.h"
#include "render/shader/MultyShaderWater20.h"
#include "render/shader/MultyShaderWaterNorm20.h"
#include "render/shader/ShaderKeyDigits.h"
#include "render/shader/ShaderSet.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qm {
namespace {

class MultyShaderTest : public ::testing::Test {
protected:
    struct Count {
        size_t keys = 0;
        std::set<std::string> names;
        std::set<size_t> slots;
    };

    // Walks one pass and gathers its names and slots in sets, so duplicates collapse: fewer names
    // than keys means two keys share a package name, and fewer slots than keys means they share a
    // slot.
    Count enumerate(MultyShader& multy, int32_t kind)
    {
        set.beginLoadPass(kind);
        const bool pixel = kind == ShaderSet::LoadPixel;
        Count c;
        for (bool more = pixel ? multy.nextPixelKey(true) : multy.nextVertexKey(true); more;
             more = pixel ? multy.nextPixelKey(false) : multy.nextVertexKey(false)) {
            ++c.keys;
            c.names.insert(pixel ? multy.pixelVariantName() : multy.vertexVariantName());
            const size_t slot = pixel ? multy.pixelSlotIndex() : multy.vertexSlotIndex();
            // An index equal to the slot count would already lie outside the slot table.
            EXPECT_LT(slot, pixel ? multy.pixelSlotCount() : multy.vertexSlotCount());
            c.slots.insert(slot);
        }
        return c;
    }

    AppPaths paths;
    ShaderSet set{paths};
};

TEST_F(MultyShaderTest, EachUberShaderEnumeratesItsPackageNames)
{
    struct Case {
        MultyShader* multy;
        size_t vertexKeys, vertexSlots, pixelKeys;
    };
    // In waterNorm20 1620 vertex keys fall on 540 slots, three to a slot on average, though each
    // key still has its own name.
    const Case cases[] = {
        {&set.dynamic20(), 4010, 4010, 1178},  {&set.water20(), 90, 90, 42},
        {&set.waterNorm20(), 1620, 540, 486},  {&set.particle20(), 6, 6, 1},
        {&set.vertexDebug(), 40, 40, 1},       {&set.deph(), 5, 5, 1},
    };
    size_t total = 0;
    for (const Case& c : cases) {
        const Count vertex = enumerate(*c.multy, ShaderSet::LoadVertex);
        EXPECT_EQ(vertex.keys, c.vertexKeys);
        EXPECT_EQ(vertex.names.size(), c.vertexKeys); // one package name per key
        EXPECT_EQ(vertex.slots.size(), c.vertexSlots);
        const Count pixel = enumerate(*c.multy, ShaderSet::LoadPixel);
        EXPECT_EQ(pixel.keys, c.pixelKeys);
        EXPECT_EQ(pixel.names.size(), c.pixelKeys);
        total += vertex.keys + pixel.keys;
    }
    // The tables add up to 5771 vertex and 1709 pixel keys, 7480 together; the 31 fixed shaders
    // make 7511.
    EXPECT_EQ(total + 11 + 20, 7511u); // with the fixed vertex and pixel shaders
}

TEST_F(MultyShaderTest, VariantNamesAndSlotsFollowTheKeyDigits)
{
    auto& vd = set.vertexDebug();
    vd.key().bones = 2;
    vd.key().vertexDebug = 3;
    EXPECT_EQ(vd.vertexVariantName(), "vs-vd-2-dLight");
    // 40 slots over the bone counts 0 to 4 leave 8 for each, and 2 x 8 + 3 = 19.
    EXPECT_EQ(vd.vertexSlotIndex(), 19u);
    EXPECT_EQ(vd.pixelVariantName(), "ps-vd-vertexdebug");

    auto& dyn = set.dynamic20();
    dyn.key() = {1, 3, 1, 1, 0, 3, 2, 1, 1, 2};
    EXPECT_EQ(dyn.vertexVariantName(), "vs-dyn20-3-T+D+msk[Lm]SmN#+A");
    // The pixel name lacks the digit 3 that the vertex name carries after "dyn20".
    EXPECT_EQ(dyn.pixelVariantName(), "ps-dyn20-T+D+msk[Lm]SmN#+A");
    auto& water = set.waterNorm20();
    water.key() = {1, 4, 2, 2, 1, 2};
    EXPECT_EQ(water.vertexVariantName(), "vs-waternorm20-ocean-4[B]+DS+Am");
    EXPECT_EQ(water.pixelVariantName(), "ps-waternorm20-ocean[B]+DS+Am");
    set.particle20().key().align = 4;
    EXPECT_EQ(set.particle20().vertexVariantName(), "vs-particle20-particle2");
    // With no bones the name simply ends at its dash.
    set.deph().key().bones = 0;
    EXPECT_EQ(set.deph().vertexVariantName(), "vs-deph-");
}

TEST_F(MultyShaderTest, NamesAreCutAt255Characters)
{
    VariantName name("vs");
    // Each part adds 10 characters, so uncut the name would reach 2 + 100 x 10 = 1002.
    for (int i = 0; i < 100; ++i)
        name.append("-dBinormal");
    EXPECT_EQ(name.text().size(), 255u);
    EXPECT_EQ(name.text().substr(0, 12), "vs-dBinormal");
}

TEST_F(MultyShaderTest, EveryDynamicPixelKeyFindsItsVertexVariantForEveryBoneCount)
{
    auto& dyn = set.dynamic20();
    set.beginLoadPass(ShaderSet::LoadPixel);
    size_t keys = 0;
    for (bool more = dyn.nextPixelKey(true); more; more = dyn.nextPixelKey(false)) {
        ++keys;
        // Works on a copy: the loop steps on from the shader's own key, and changing that here
        // would disturb the enumeration.
        MultyShaderDynamic20::Setup vertex = dyn.key();
        vertex.specular = std::min(vertex.specular, 1); // vertex shaders clamp the specular mode
        for (int32_t bones = 0; bones <= 4; ++bones) {
            vertex.bones = bones;
            EXPECT_TRUE(MultyShaderDynamic20::accepts(vertex)) << dyn.pixelVariantName() << " bones " << bones;
        }
    }
    // Without this count an empty enumeration would pass, since the checks above would not run.
    EXPECT_EQ(keys, 1178u);
}

TEST_F(MultyShaderTest, KeyTestsRejectTheCombinationsNeverCompiled)
{
    MultyShaderDynamic20::Setup reset;
    EXPECT_TRUE(MultyShaderDynamic20::accepts(reset));
    for (int32_t ambient : {4, 5}) {
        MultyShaderDynamic20::Setup k;
        k.ambient = ambient;
        EXPECT_FALSE(MultyShaderDynamic20::accepts(k));
    }
    // A pixel key with a specular map uses the vertex variant of a constant specular.
    auto& dyn = set.dynamic20();
    dyn.key() = {};
    dyn.key().light = 1;
    dyn.key().specular = 2;
    // Specular 2 and 1 must give the same vertex slot, as only the pixel shader tells them apart.
    const size_t withMap = dyn.vertexSlotIndex();
    dyn.key().specular = 1;
    EXPECT_EQ(dyn.vertexSlotIndex(), withMap);

    // Water: never an ambient and a light together, never LMODE 2 in a pixel key.
    auto& water = set.water20();
    set.beginLoadPass(ShaderSet::LoadPixel);
    for (bool more = water.nextPixelKey(true); more; more = water.nextPixelKey(false)) {
        EXPECT_FALSE(water.key().ambient != 0 && water.key().light != 0);
        EXPECT_LT(water.key().lMode, 2);
    }
}

TEST_F(MultyShaderTest, EnumerationWrapsToTheAllZeroKey)
{
    auto& dyn = set.dynamic20();
    set.beginLoadPass(ShaderSet::LoadVertex);
    for (bool more = dyn.nextVertexKey(true); more; more = dyn.nextVertexKey(false)) {
    }
    const MultyShaderDynamic20::Setup k = dyn.key();
    // The digits are not negative, so a sum of zero means that each one is zero.
    EXPECT_EQ(k.bones + k.parallax + k.terrain + k.normalMap + k.envMap + k.ambient + k.light + k.lMask + k.lMode +
                  k.specular,
              0);
}

} // namespace
} // namespace qm
