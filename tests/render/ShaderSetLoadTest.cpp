/*
 * Checks what ShaderSet::load takes from a package, what it logs and what stays in memory when it
 * stops early. Each test puts a full, empty, reduced or no package in the temporary folder, loads
 * it and compares the exact log lines. The uber-shaders load before the fixed shaders, vertex
 * variants ahead of pixel ones, so the point of failure decides which entries hold byte code. Only
 * a complete load sets loaded(), and release depends on that.
 */
#include "ShaderPackageFixture.h"
#include "platform/gfx/gl/ShaderTranslator.h"
#include "render/ResourceContainer.h"
#include "render/shader/MultyShader.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/MultyShaderParticle20.h"
#include "render/shader/MultyShaderWaterNorm20.h"
#include "render/shader/ShaderEntry.h"

#include <cstring>
#include <span>

namespace qm {
namespace {

using test::ShaderPackageFixture;
using Lines = std::vector<std::string>;

// These lines open the definitions logged after a failed uber-shader variant; the variant's own
// definitions follow. The limits are already 78 and 61 because load sets them before the first
// variant.
const Lines kBaseDefines = {"#define GAME_ENGINE_COMPILATION", "#define VENDOR_NVIDIA", "#define CARD_DEFAULT",
                            "#define MAX_BONES 78", "#define MAX_PARTICLES 61", "#define VERTEX_SHADER_SOURCE"};

// The left operand is taken by value, so a chain of + extends a temporary and leaves shared lists
// such as kBaseDefines unchanged.
Lines operator+(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ShaderSetLoadTest : public ShaderPackageFixture {};

TEST_F(ShaderSetLoadTest, TheFullPackageHoldsEveryShaderAndLoadsWithoutAnError)
{
    installFullPackage();
    ASSERT_TRUE(set.load());
    EXPECT_TRUE(set.loaded());
    // The sum is 31 fixed shaders, 6400 variants that stay loaded and 1080 water-normal ones that
    // are replaced during loading.
    EXPECT_EQ(set.package().entries().size(), 7511u);
    EXPECT_EQ(newTexts(), Lines{"Loaded container render shaders from file [" + packagePath() + "]"});
    EXPECT_EQ(set.engineValues().boneLimit, 78);
    EXPECT_EQ(set.engineValues().particleLimit, 61);

    // Each sum is vertex plus pixel variants, in the order multyShaders() returns the
    // uber-shaders.
    const size_t variants[] = {4010 + 1178, 90 + 42, 540 + 486, 40 + 1, 5 + 1, 6 + 1};
    const auto multys = set.multyShaders();
    for (size_t i = 0; i < multys.size(); ++i)
        EXPECT_EQ(multys[i]->loadedVariants().size(), variants[i]) << i;
    int fixed = 0;
    for (int32_t i = 0; i < ShaderSet::kFixedVertexCount; ++i)
        fixed += set.vertexEntry(i).hasByteCode();
    for (int32_t i = 0; i < ShaderSet::kFixedPixelCount; ++i)
        fixed += set.pixelEntry(i).hasByteCode();
    EXPECT_EQ(fixed, 31);
    // The counter stamps variants in loading order; the fixed entries keep stamp 0.
    EXPECT_EQ(set.vertexEntry(16).stamp(), 0);
    EXPECT_GT(set.shaderCounter(), 7000);

    // The water-normal vertex slots keep the last of the three LMODE variants.
    for (ShaderEntry* e : set.waterNorm20().loadedVariants()) {
        // Three variants share each vertex slot and a later one replaces the earlier, so the
        // surviving name shows the loading order.
        if (e->kind() == ShaderEntry::Vertex) {
            EXPECT_TRUE(e->name().ends_with("+Am")) << e->name();
        }
    }

    set.release();
    EXPECT_FALSE(set.loaded());
    EXPECT_TRUE(set.package().entries().empty());
    EXPECT_FALSE(set.vertexEntry(16).hasByteCode());
    set.release(); // nothing left to free
}

// Every variant of every uber-shader translates to GLSL (the OpenGL test draws a sample).
TEST_F(ShaderSetLoadTest, EveryVariantOfEveryUberShaderTranslates)
{
    installFullPackage();
    ASSERT_TRUE(set.load());
    size_t translated = 0;
    for (MultyShader* multy : set.multyShaders()) {
        for (ShaderEntry* entry : multy->loadedVariants()) {
            const std::span<const uint8_t> bytes = entry->byteCode();
            std::vector<uint32_t> tokens(bytes.size() / 4);
            // Copying gives the translator aligned 32-bit tokens, which a byte span does not
            // promise.
            std::memcpy(tokens.data(), bytes.data(), tokens.size() * 4);
            gfx::GlslShader glsl;
            std::string error;
            // A non-fatal check lets the loop go on, so one run names every variant that fails.
            EXPECT_TRUE(gfx::ShaderTranslator::translate(tokens, glsl, error)) << entry->name() << ": " << error;
            ++translated;
        }
    }
    // 540 water-normal vertex slots with three variants each make 1620 entries, of which 540 stay,
    // so 1080 are never seen here.
    EXPECT_EQ(translated, 7511u - 31u - 1080u); // the water-normal vertex slots keep one of three
}

TEST_F(ShaderSetLoadTest, AMissingPackageIsReportedAndLoadsNothing)
{
    EXPECT_FALSE(set.load());
    // The container reports the failed open first, then the set reports the failed load.
    EXPECT_EQ(newTexts(), (Lines{"Container render shaders: Can't open source file [" + packagePath() + "]",
                                  "Fail to load shaders data package at [" + packagePath() + "]"}));
    EXPECT_TRUE(packagePath().ends_with("\\shaders.0035"));
    EXPECT_FALSE(set.loaded());
}

TEST_F(ShaderSetLoadTest, AnEmptyPackageStopsAtTheFirstVariant)
{
    buildPackage("--empty");
    EXPECT_FALSE(set.load());
    const Lines expected =
        Lines{"Container render shaders: can't find resource [vs_2_0vs-dyn20-] in database",
              "Can't compile shader [vs-dyn20-] at run-time: Use [tolvane.exe] to build shaders"} +
        kBaseDefines +
        Lines{"#define BONES 0", "#define LIGHT 0", "#define ENVMAP 0", "#define LMASK 0", "#define LMODE 0",
              "#define AMBIENT 0", "#define SPECULAR 0", "#define PARALLAX 0", "#define NORMALMAP 0",
              "#define TERRAIN 0"};
    EXPECT_EQ(textsFrom(expected.front()), expected);
}

TEST_F(ShaderSetLoadTest, AMissingPixelVariantTriesEveryModelAndLogsItsDefinitions)
{
    // Leaves out one pixel shader late in the load, so that nearly everything ahead of it is
    // already in memory when load stops.
    repackFullPackage("--stored --without ps-particle20");
    EXPECT_FALSE(set.load());
    const std::string compile = "Can't compile shader [ps-particle20] at run-time: Use [tolvane.exe] to build shaders";
    // One lookup fails, then the compile message comes three times before the evaluation failure
    // and the definitions.
    const Lines expected =
        Lines{"Container render shaders: can't find resource [ps_2_0ps-particle20] in database", compile, compile,
              compile, "Fail to evaluate Pixel shader [ps-particle20]"} +
        kBaseDefines + Lines{"#define ALIGN 0"};
    EXPECT_EQ(textsFrom(expected.front()), expected);
    // Everything before it loaded: the vertex pass and the other pixel variants.
    EXPECT_EQ(set.particle20().loadedVariants().size(), 6u);
    EXPECT_EQ(set.dynamic20().loadedVariants().size(), 4010u + 1178u);
    // The fixed shaders come after the uber-shaders, so the load never reached them.
    EXPECT_FALSE(set.pixelEntry(2).hasByteCode());
}

TEST_F(ShaderSetLoadTest, AMissingFixedShaderStopsThereAndKeepsWhatLoaded)
{
    repackFullPackage("--without ps_2_0PS_OPS_A1");
    EXPECT_FALSE(set.load());
    const Lines expected = {"Container render shaders: can't find resource [ps_2_0PS_OPS_A1] in database",
                            "Can't compile shader [PS_OPS_A1] at run-time: Use [tolvane.exe] to build shaders"};
    EXPECT_EQ(textsFrom(expected.front()), expected);
    EXPECT_FALSE(set.loaded());
    // Slot 17 is the shader left out: slots 2 to 16 loaded before it, and 17 to 21 have nothing.
    for (int32_t i = 2; i < 17; ++i)
        EXPECT_TRUE(set.pixelEntry(i).hasByteCode()) << i;
    for (int32_t i = 17; i < 22; ++i)
        EXPECT_FALSE(set.pixelEntry(i).hasByteCode()) << i;
    EXPECT_FALSE(set.pixelEntry(0).hasByteCode()); // no source, skipped silently
    set.release(); // not loaded: nothing happens
    // The byte code outlives release because a failed load leaves loaded() false, and release then
    // returns without freeing.
    EXPECT_TRUE(set.pixelEntry(16).hasByteCode());
}

TEST_F(ShaderSetLoadTest, TheFixedFunctionPipelineLoadsNothing)
{
    installFullPackage();
    // Must be set before load, which then reports success without opening the package that is
    // present. The bone and particle limits keep their starting values of 60 and 40.
    set.setFixedFunction(true);
    EXPECT_TRUE(set.load());
    EXPECT_FALSE(set.loaded());
    EXPECT_TRUE(newTexts().empty());
    EXPECT_TRUE(set.package().entries().empty());
    EXPECT_EQ(set.engineValues().boneLimit, 60);
    EXPECT_EQ(set.engineValues().particleLimit, 40);
    // Both calls have to cope with a set that has neither a package nor a device.
    set.release();
    set.releaseDeviceObjects();
}

} // namespace
} // namespace qm
