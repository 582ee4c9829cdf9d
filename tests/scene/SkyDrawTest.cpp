/*
 * Covers the sky from its geometry to the draw calls, without a graphics device. The dome is
 * checked vertex by vertex, and the choice of shaders and samplers against a table of weather and
 * layer flags. The last test runs the whole path: a sky file is built from entries, the manager
 * finds it, and Sky turns it into a shaded or a fixed-function draw that a recording painter keeps
 * for inspection. That test reuses one Sky and one painter, changing only the weather between
 * steps, so each check reads the latest draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SceneDataFixture.h"
#include "SceneTestBytes.h"
#include "scene/SkyDataManager.h"
#include "scene/sky/Sky.h"
#include "scene/sky/SkyDome.h"
#include "scene/sky/SkyLayers.h"
#include "scene/sky/SkyPainter.h"

namespace qm {
namespace {

using test::Bytes;

TEST(SkyDomeTest, DomeSpansHorizonToZenithAroundTheCamera)
{
    SkyDome dome;
    ASSERT_TRUE(dome.build());
    // The grid is 40 rings of 20 vertices. Between them lie 39 bands of 19 quads, and two
    // triangles for each quad give 39 * 19 * 2 = 1482.
    EXPECT_EQ(dome.vertexCount(), 800u);
    EXPECT_EQ(dome.triangleCount(), 1482u);
    const KzMeshStream& v = dome.vertices();
    ASSERT_EQ(v.vertexCount(), 800u);
    float farthest = 0.0f;
    for (uint32_t i = 0; i < 800; ++i) {
        float p[3];
        v.get(i, VertexComponent::Position, p);
        // Distance from the vertical axis only; height is left out, so this measures the dome's
        // radius.
        farthest = std::max(farthest, std::sqrt(p[0] * p[0] + p[2] * p[2]));
        if (i < 20) {
            EXPECT_FLOAT_EQ(p[1], -700.0f) << i; // the horizon ring
        }
        if (i >= 780) {
            EXPECT_NEAR(p[1], 200.0f, 0.001f) << i; // the top ring
        }
    }
    EXPECT_NEAR(farthest, 900.0f, 0.01f);
    float first[3];
    float last[3];
    v.get(0, VertexComponent::Position, first);
    v.get(19, VertexComponent::Position, last);
    EXPECT_NEAR(first[0], last[0], 0.01f); // the seam's two columns coincide
    float uv[2];
    v.get(0, VertexComponent::TexCoord0, uv);
    EXPECT_NEAR(uv[1], 0.36f * 9.0f + 0.435f, 1e-4f); // cos 0 = 1 > 0.435: (1 - 0.4)^2 * 9 + 0.435

    // Without a device nothing is made; release then does nothing.
    EXPECT_FALSE(dome.allocate(GpuBufferTarget{}));
    dome.release();
    EXPECT_FALSE(dome.allocated());
}

TEST(SkyLayersTest, ShaderPairFollowsWeatherAndLayers)
{
    struct Case {
        uint32_t weather;
        bool stars, sky, clouds;
        const char* vs;
        const char* ps;
        int32_t sampler0, sampler1;
    };
    // The rows also pin down which flags are ignored: weather 0 draws no cloud layer even when
    // clouds is set, and weather 2 yields the rain layer alone with every flag set. A sampler1 of
    // -1 means the pair needs one texture. The VS_OPS3 rows show the three-layer pair also chosen
    // when clouds come without sky or stars, and when weather 3 has sky and stars but no clouds.
    const Case cases[] = {
        {0, false, true, true, "VS_OPS1", "PS_OPS_RGB1", Sky::SKY_MAIN, -1},
        {0, true, false, false, "VS_OPS1", "PS_OPS_A1", Sky::SKY_MAIN, -1},
        {0, true, true, false, "VS_OPS2", "PS_OPS_RGB1_ADD_A2", Sky::SKY_MAIN, Sky::SKY_MAIN},
        {1, false, true, false, "VS_OPS1", "PS_OPS_RGB1", Sky::SKY_MAIN, -1},
        {3, true, false, false, "VS_OPS1", "PS_OPS_A1", Sky::SKY_MAIN, -1},
        {1, false, true, true, "VS_OPS2", "PS_OPS_RGB1_LERP_RGB2", Sky::SKY_MAIN, Sky::SKY_CLOUDS},
        {3, true, false, true, "VS_OPS2", "PS_OPS_A1_LERP_RGB2", Sky::SKY_MAIN, Sky::SKY_FOG},
        {1, false, false, true, "VS_OPS3", "PS_OPS_RGB1_ADD_A2_LERP_RGB3", Sky::SKY_MAIN, Sky::SKY_CLOUDS},
        {3, true, true, false, "VS_OPS3", "PS_OPS_RGB1_ADD_A2_LERP_RGB3", Sky::SKY_MAIN, Sky::SKY_FOG},
        {2, true, true, true, "VS_OPS1", "PS_OPS_RGB1", Sky::SKY_RAIN, -1},
    };
    for (const Case& c : cases) {
        const SkyLayers l = SkyLayers::choose(c.weather, c.stars, c.sky, c.clouds);
        // Labels a failure with the weather and the expected pixel shader, since all rows share
        // the same checks.
        const std::string what = std::to_string(c.weather) + c.ps;
        EXPECT_STREQ(l.vertexShader, c.vs) << what;
        EXPECT_STREQ(l.pixelShader, c.ps) << what;
        EXPECT_EQ(l.sampler0, c.sampler0) << what;
        EXPECT_EQ(l.sampler1, c.sampler1) << what;
    }
}

// Stands in for the device: it keeps a copy of the last draw of each kind and returns true, so a
// false from Sky comes from Sky itself. The fixed resolution and camera position turn up again in
// the expected values.
class RecordingPainter : public SkyPainter {
public:
    int32_t horizontalResolution() const override { return 1024; }
    Vector3 cameraPosition() const override { return {1, 2, 3}; }
    void setClearColour(uint32_t rgb) override { clear = rgb; }
    bool drawShaded(const SkyShadedDraw& draw) override
    {
        shaded = draw;
        return true;
    }
    bool drawFixed(const SkyFixedDraw& draw) override
    {
        fixed = draw;
        return true;
    }
    uint32_t clear = 0;
    SkyShadedDraw shaded;
    SkyFixedDraw fixed;
};

class SkyDrawTest : public test::SceneDataFixture {
protected:
    SkyDataManager skies{db, context};
};

// Night with stars and a clear sky: sky and stars layers added; the scroll reaches only clouds.
TEST_F(SkyDrawTest, ShaderPathHandsTheEntryToThePainter)
{
    // All 16 entries are equal, so the expected values don't depend on which of them the sky takes
    // its colours from.
    Bytes file;
    for (int i = 0; i < 16; ++i) {
        SkyEntry e;
        e[SkyEntry::STARS_COLOR] = 0.5f;
        e[SkyEntry::HORIZON_COLOR] = 1.0f;
        e[SkyEntry::HORIZON_COLOR + 1] = 0.0f;
        for (float v : e.values)
            file.f32(v);
    }
    ASSERT_TRUE(build({this->file(".sky", "night", file.data)}));
    Sky sky(skies.findOrCreate("night"));
    sky.cloudPhaseU = 0.5f;
    RecordingPainter painter;
    ASSERT_TRUE(sky.render(painter));
    // Red is 1.0 and green 0.0 from the file, while blue keeps the entry's default of 0.85: 0.85 *
    // 255 + 0.5 = 217.25, cut to 217, giving 0xFF00D9.
    EXPECT_EQ(painter.clear, 0xff0000u | uint32_t(0.85f * 255.0f + 0.5f));
    EXPECT_STREQ(painter.shaded.vertexShader, "VS_OPS2");
    EXPECT_STREQ(painter.shaded.pixelShader, "PS_OPS_RGB1_ADD_A2");
    // Both layers sample the main texture: the sky uses its colour and the stars its alpha.
    EXPECT_EQ(painter.shaded.textures[0], &sky.texture(Sky::SKY_MAIN));
    EXPECT_EQ(painter.shaded.textures[1], &sky.texture(Sky::SKY_MAIN));
    EXPECT_EQ(painter.shaded.layers, 2);
    EXPECT_FLOAT_EQ(painter.shaded.transforms[0][0], 3.0f);
    // The stars' scale depends on the painter's resolution: 8096 / 1024 = 7.90625.
    EXPECT_FLOAT_EQ(painter.shaded.transforms[1][1], 8096.0f / 1024.0f);
    EXPECT_EQ(painter.shaded.transforms[1][2], 0.0f);
    EXPECT_FLOAT_EQ(painter.shaded.colours[1][0], 0.5f);
    EXPECT_FLOAT_EQ(painter.shaded.fogDensity, 0.002f);
    EXPECT_EQ(painter.shaded.camera.z, 3.0f);

    ASSERT_TRUE(sky.renderFixedFunction(painter));
    // The fixed path folds sky and stars into one pass, with the stars' colour of 0.5 carried in
    // the diffuse value.
    ASSERT_EQ(painter.fixed.count, 1);
    EXPECT_EQ(painter.fixed.passes[0].kind, SkyFixedPass::SKY_AND_STARS);
    EXPECT_FLOAT_EQ(painter.fixed.passes[0].stage0[0], 6.0f);
    EXPECT_FLOAT_EQ(painter.fixed.passes[0].diffuse.x, 0.5f);

    // Rain: the rain layer alone, scrolled.
    sky.weather = 2;
    ASSERT_TRUE(sky.render(painter));
    EXPECT_STREQ(painter.shaded.pixelShader, "PS_OPS_RGB1");
    EXPECT_EQ(painter.shaded.textures[0], &sky.texture(Sky::SKY_RAIN));
    EXPECT_FLOAT_EQ(painter.shaded.transforms[0][0], 1.0f);
    // The cloud phase of 0.5 set earlier now appears as the layer's U offset.
    EXPECT_FLOAT_EQ(painter.shaded.transforms[0][2], 0.5f);
    ASSERT_TRUE(sky.renderFixedFunction(painter));
    ASSERT_EQ(painter.fixed.count, 1);
    EXPECT_EQ(painter.fixed.passes[0].kind, SkyFixedPass::LAYER);
    EXPECT_EQ(painter.fixed.passes[0].texture, &sky.texture(Sky::SKY_RAIN));

    // Clouds over a starry sky: the first pass, then the cloud layer.
    sky.weather = 1;
    ASSERT_TRUE(sky.renderFixedFunction(painter));
    ASSERT_EQ(painter.fixed.count, 2);
    EXPECT_EQ(painter.fixed.passes[1].texture, &sky.texture(Sky::SKY_CLOUDS));
    EXPECT_FLOAT_EQ(painter.fixed.passes[1].stage0[1], 0.5f);

    // No file was built under this name, yet a Sky can still be made from what findOrCreate
    // returns; both render paths then report failure.
    Sky missing(skies.findOrCreate("missing"));
    EXPECT_FALSE(missing.render(painter));
    EXPECT_FALSE(missing.renderFixedFunction(painter));
}

} // namespace
} // namespace qm
