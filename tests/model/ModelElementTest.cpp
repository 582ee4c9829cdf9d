/*
 * Checks how a ModelElement and a ModelContext decide which material draws to make.
 * RecordingElement hands out the lights given to it and writes down the draws asked for, so the
 * tests compare lists of light index, light pass and sub-pass. The remaining tests cover the world
 * matrix, the mirrored flag and the cull selectors. The fixture installs a MaterialEnvironment
 * whose video settings the tests alter to change the detail level.
 */
#include "model/ModelContext.h"
#include "model/ModelElement.h"
#include "render/material/MaterialEnvironment.h"
#include "render/pass/PassLight.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace qm {
namespace {

// Has fixed flags and nothing to set up: both ways of applying it report success, so in these
// tests the flags decide which materials it reaches.
class Light : public PassLight {
public:
    explicit Light(uint32_t flags) : flags_(flags) {}
    uint32_t lightFlags() const override { return flags_; }
    bool setShaderConstants(Material&, const gfx::Matrix&, ShaderEntry*, ShaderEntry*, int32_t) override
    {
        return true;
    }
    bool applyFixedFunction(int32_t) override { return true; }

private:
    uint32_t flags_;
};

using Call = std::tuple<int32_t, int32_t, int32_t>; // light index, light pass, sub-pass

// An element whose lights are given directly and whose material draws are recorded.
class RecordingElement : public ModelElement {
public:
    PassLight* light(int32_t index) override { return index < int32_t(lights.size()) ? lights[size_t(index)] : nullptr; }
    int32_t lightCount() const override { return int32_t(lights.size()); }
    // Replaces the real draw: it notes the call and hands back answer, 0 unless a test changes it.
    int32_t renderMaterial(int32_t, int32_t lightIndex, int32_t, int32_t, int32_t lightPass, int32_t subPass) override
    {
        calls.emplace_back(lightIndex, lightPass, subPass);
        return answer;
    }

    std::vector<PassLight*> lights;
    std::vector<Call> calls;
    int32_t answer = 0;
    int32_t meshDraws = 0;

protected:
    void drawMesh(int32_t) override { ++meshDraws; }
};

class ModelElementTest : public ::testing::Test {
protected:
    ModelElementTest()
    {
        env.video = &video;
        MaterialEnvironment::setCurrent(&env);
    }
    // The environment is a member, so the global pointer to it is cleared before the member goes.
    ~ModelElementTest() override { MaterialEnvironment::setCurrent(nullptr); }

    Material& addMaterial(int32_t kind, int32_t group, bool takesLights)
    {
        MaterialDesc d;
        d.kind = kind;
        d.colorGroup = group;
        element.materials.push_back(std::make_unique<Material>());
        Material& m = *element.materials.back();
        m.init(d);
        m.setFlag(Material::kTakesLights, takesLights);
        return m;
    }

    test::LogCapture log;
    VideoSettings video;
    MaterialEnvironment env;
    RecordingElement element;
};

TEST_F(ModelElementTest, LightPassesStopAfterTheLightThatMadeTheFourthCall)
{
    addMaterial(6, 0, true);
    Light shadow(PassLight::kLightsGroup0 | PassLight::kShadowLight); // three sub-passes
    Light plain(PassLight::kLightsGroup0);
    Light other(PassLight::kLightsGroup1);
    Light unused(PassLight::kLightsGroup0 | PassLight::kNotForElements);
    // Lights 1 and 2 are passed over, one for its group and one for its flag, but indices still
    // count them. The light pass runs on over the lights while the sub-pass starts afresh with
    // each: light 0 takes pass 0 and light 3 passes 1 to 3. That makes four calls, so lights 4 and
    // 5 are not reached.
    element.lights = {&plain, &other, &unused, &shadow, &plain, &plain};
    video.details = 2;
    EXPECT_EQ(element.renderLevel(0, 2, 0), 0);
    const std::vector<Call> expected = {{0, 0, 0}, {3, 1, 0}, {3, 2, 1}, {3, 3, 2}};
    EXPECT_EQ(element.calls, expected);

    element.calls.clear();
    element.lights = {&plain, &plain, &plain, &plain, &plain};
    element.renderLevel(0, 2, 0);
    EXPECT_EQ(element.calls.size(), 4u);

    element.calls.clear();
    // The limit is looked at between lights, not between sub-passes: three calls are under four,
    // so the second light starts and brings the total to six.
    element.lights = {&shadow, &shadow};
    element.renderLevel(0, 2, 0);
    EXPECT_EQ(element.calls.size(), 6u); // the second light made the fourth call: all its passes
}

TEST_F(ModelElementTest, WithoutApplyingLightsOrAtDetailZeroOneCallIsMade)
{
    addMaterial(6, 1, true);
    Light group0(PassLight::kLightsGroup0);
    element.lights = {&group0};
    video.details = 1;
    element.renderLevel(0, 2, 0);
    // With no light that applies, the material is still drawn once, with -1 for light and light
    // pass.
    EXPECT_EQ(element.calls, (std::vector<Call>{{-1, -1, 0}}));

    Light group1(PassLight::kLightsGroup1);
    element.lights = {&group0, &group1};
    element.calls.clear();
    video.details = 0;
    element.renderLevel(0, 2, 0);
    // Light 0 belongs to another group than the material, yet at detail 0 the single call carries
    // index 0.
    EXPECT_EQ(element.calls, (std::vector<Call>{{0, 0, 0}}));

    // Colour group 2 takes every light; groups outside 0..2 none.
    addMaterial(6, 2, true);
    addMaterial(6, 7, true);
    element.calls.clear();
    video.details = 2;
    // The first argument picks the material: 1 is group 2 and meets both lights, 2 is group 7 and
    // meets neither, so it gets the unlit call.
    element.renderLevel(1, 2, 0);
    element.renderLevel(2, 2, 0);
    EXPECT_EQ(element.calls, (std::vector<Call>{{0, 0, 0}, {1, 1, 0}, {-1, -1, 0}}));
}

TEST_F(ModelElementTest, LevelsAnswerAsTheMaterialAsksAndHiddenMaterialsNotAtAll)
{
    Material& m = addMaterial(3, 0, false);
    ASSERT_EQ(m.passKind(), 2);
    EXPECT_EQ(element.renderLevel(0, 1, 0), 0); // another pass kind on pass 1: nothing, no call
    // The material draws at level 0, so asking for level 3 answers -2.
    EXPECT_EQ(element.renderLevel(0, 2, 3), -2);
    EXPECT_TRUE(element.calls.empty());
    EXPECT_EQ(element.renderLevel(0, 2, 0), 0);
    EXPECT_EQ(element.calls, (std::vector<Call>{{-1, -1, 0}}));

    m.setOpacity(0.0f); // clears the visible bit
    element.calls.clear();
    EXPECT_EQ(element.renderLevel(0, 2, 0), 0);
    EXPECT_TRUE(element.calls.empty());
}

TEST_F(ModelElementTest, TheContextAnswersTheSmallestLaterLevel)
{
    MaterialDesc d;
    d.extraPasses = 3;
    element.materials.push_back(std::make_unique<Material>());
    element.materials.back()->init(d); // asks for level 3
    d.extraPasses = 1;
    element.materials.push_back(std::make_unique<Material>());
    element.materials.back()->init(d); // asks for level 1
    ModelContext context;
    context.elements = {&element};
    EXPECT_EQ(context.kind(), 1);
    EXPECT_TRUE(context.isActive());
    // Neither material is due at level 0, and of their levels 3 and 1 the smaller is answered. At
    // level 1 the second is drawn, which leaves 3 as the next one.
    EXPECT_EQ(context.render(2, 0, 0), 1);
    EXPECT_EQ(context.render(2, 1, 0), 3);
    EXPECT_EQ(element.calls.size(), 1u); // the second material's level was due
}

TEST_F(ModelElementTest, TheWorldIsTheLevelPoseTimesTheScaledModelPoseAndMirroringIsNoted)
{
    Material& m = addMaterial(3, 0, false);
    element.lodPose.translation = {1.0f, 0.0f, 0.0f};
    element.owner.pose.translation = {0.0f, 0.0f, 5.0f};
    element.owner.scale = {2.0f, 1.0f, 1.0f};
    // Translation sits in the fourth row: 1 times the scale 2 plus 0 gives 2 in x, and 0 plus 5
    // gives 5 in z.
    const gfx::Matrix world = element.worldMatrix();
    EXPECT_EQ(world.m[0][0], 2.0f);
    EXPECT_EQ(world.m[1][1], 1.0f);
    EXPECT_EQ(world.m[3][0], 2.0f); // the level's offset is scaled with the model
    EXPECT_EQ(world.m[3][2], 5.0f);
    EXPECT_EQ(world.m[3][3], 1.0f);
    EXPECT_TRUE(element.setShaderConstants(0, nullptr, nullptr, -1, 0));
    EXPECT_FALSE(m.flags() & Material::kMirrored);

    // One negative axis mirrors the model. The flag is refreshed by setShaderConstants, which is
    // why it is called again after the change of scale.
    element.owner.scale = {-1.0f, 1.0f, 1.0f};
    EXPECT_TRUE(element.setShaderConstants(0, nullptr, nullptr, -1, 0));
    EXPECT_TRUE(m.flags() & Material::kMirrored);

    element.owner.dataLoaded = false; // nothing is set while the model data is not loaded
    EXPECT_FALSE(element.setShaderConstants(0, nullptr, nullptr, -1, 0));
}

// Double-sided materials draw twice; a mirrored pose swaps the two selectors.
TEST_F(ModelElementTest, CullSelectorsFollowTheSideModeAndTheMirroredPose)
{
    struct Case {
        int32_t mode;
        bool mirrored;
        std::vector<int32_t> selectors;
    };
    for (const Case& c : {Case{2, true, {1, 2}}, Case{2, false, {2, 1}}, Case{0, false, {1}}, Case{0, true, {2}},
                          Case{1, true, {0}}}) {
        std::vector<int32_t> got;
        // Mode 2 is asked for both of its passes. Mode 0 gives 1, or 2 when mirrored, and mode 1
        // gives 0.
        for (int32_t pass = 0; pass < (c.mode == 2 ? 2 : 1); ++pass)
            got.push_back(ModelElement::cullSelector(c.mode, pass, c.mirrored));
        EXPECT_EQ(got, c.selectors) << c.mode << " " << c.mirrored;
    }
    MaterialDesc d;
    d.stored56 = 2;
    element.materials.push_back(std::make_unique<Material>());
    element.materials.back()->init(d);
    element.drawLod(0);
    EXPECT_EQ(element.meshDraws, 2);
    d.stored56 = 1;
    // The count carries over: two draws for mode 2, then one more for mode 1.
    element.materials.back()->init(d);
    element.drawLod(0);
    EXPECT_EQ(element.meshDraws, 3);
}

} // namespace
} // namespace qm
