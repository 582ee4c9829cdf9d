/*
 * Checks which device state enters the key of a fixed-function shader variant, and what the shader
 * text made from a key contains. Each key test starts from baseState(), changes some state and
 * compares the vertex and pixel halves of the new key with those of a key taken earlier. The
 * halves are compared separately because a change may need a new vertex program, a new pixel
 * program, both or neither. The last test turns a key into source text and searches it for code
 * that must or must not be there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/gfx/gl/FixedFunctionKey.h"
#include "platform/gfx/gl/FixedFunctionProgram.h"

namespace qm::gfx::test {
namespace {

// The offsets follow from the sizes: two Float3 of 12 bytes each put the texture coordinate at 24.
// declEnd() closes the list.
const std::vector<VertexElement> kDeclaration = {
    {0, 0, DeclType::Float3, DeclMethod::Default, DeclUsage::Position, 0},
    {0, 12, DeclType::Float3, DeclMethod::Default, DeclUsage::Normal, 0},
    {0, 24, DeclType::Float2, DeclMethod::Default, DeclUsage::TexCoord, 0},
    declEnd(),
};

void setStage(DeviceState& s, std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    s.setStageState(stage, state, value);
}

// Stage 0 modulates, stage 1 is off, lighting is on with one light, no fog.
DeviceState baseState()
{
    DeviceState s;
    s.setRenderState(RenderState::Lighting, 1);
    s.setLight(0, Light{});
    s.enableLight(0, true);
    setStage(s, 0, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::Modulate));
    setStage(s, 1, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::Disable));
    return s;
}

// The declaration and the flags are the same for every key, so two keys can differ only through
// the device state.
FixedFunctionKey keyOf(const DeviceState& s)
{
    return FixedFunctionKey::of(s, kDeclaration, {true, true, true}, true);
}

// The change is applied to a fresh baseState(), so cases do not build on each other. The two flags
// tell which half of the key must differ from the base key.
struct Case {
    const char* name;
    std::function<void(DeviceState&)> change;
    bool vertexChanges;
    bool pixelChanges;
};

// A variant is shared only by draws the program treats alike: state a draw reaches makes a new
// variant, state it cannot reach does not.
TEST(FixedFunctionKeyTest, OnlyStateADrawReachesMakesANewVariant)
{
    // Reach differs between the halves: a color operation behind the disabled stage 1 changes
    // nothing, yet the coordinate index of stage 3 still makes a new vertex key.
    const Case cases[] = {
        {"stage 0 argument", [](DeviceState& s) { setStage(s, 0, TextureStageState::ColorArg1, 3); }, false, true},
        {"stage 1 enabled", [](DeviceState& s) { setStage(s, 1, TextureStageState::ColorOp, 2); }, false, true},
        {"stage 2 behind the disabled stage 1", [](DeviceState& s) { setStage(s, 2, TextureStageState::ColorOp, 7); },
         false, false},
        {"stage 2 argument behind stage 1", [](DeviceState& s) { setStage(s, 2, TextureStageState::ColorArg1, 3); },
         false, false},
        {"specular", [](DeviceState& s) { s.setRenderState(RenderState::SpecularEnable, 1); }, true, true},
        {"second light", [](DeviceState& s) { s.enableLight(1, true); }, true, false},
        {"point light", [](DeviceState& s) { Light l; l.type = LightType::Point; s.setLight(0, l); }, true, false},
        {"lighting off", [](DeviceState& s) { s.setRenderState(RenderState::Lighting, 0); }, true, false},
        {"vertex fog", [](DeviceState& s) { s.setRenderState(RenderState::FogVertexMode, 3); }, true, false},
        {"coordinate index", [](DeviceState& s) { setStage(s, 3, TextureStageState::TexCoordIndex, 1); }, true, false},
        {"alpha test", [](DeviceState& s) {
             // The function counts only together with its switch; the next case sets the same
             // function alone and expects no change.
             s.setRenderState(RenderState::AlphaTestEnable, 1);
             s.setRenderState(RenderState::AlphaFunc, 5);
         }, false, true},
        {"alpha function without the test", [](DeviceState& s) { s.setRenderState(RenderState::AlphaFunc, 5); },
         false, false},
        {"fog", [](DeviceState& s) { s.setRenderState(RenderState::FogEnable, 1); }, false, true},
        {"table fog mode with fog off", [](DeviceState& s) { s.setRenderState(RenderState::FogTableMode, 3); },
         false, false},
        {"projected coordinates", [](DeviceState& s) { setStage(s, 0, TextureStageState::TextureTransformFlags, 0x103); },
         true, true},
    };
    const FixedFunctionKey base = keyOf(baseState());
    for (const Case& c : cases) {
        DeviceState s = baseState();
        c.change(s);
        const FixedFunctionKey key = keyOf(s);
        // Comparing the inequality with the flag fails in both directions, for a difference that
        // is missing and for one that should not exist.
        EXPECT_EQ(key.vertex != base.vertex, c.vertexChanges) << c.name;
        EXPECT_EQ(key.pixel != base.pixel, c.pixelChanges) << c.name;
    }
}

TEST(FixedFunctionKeyTest, LightsAndVertexFogAreUnreachableWithoutTheirSwitches)
{
    DeviceState s = baseState();
    s.setRenderState(RenderState::Lighting, 0);
    // Baseline with lighting already off. The second light and the vertex color switch that follow
    // matter only to lit vertices, so the key must stay equal.
    const FixedFunctionKey unlit = keyOf(s);
    s.enableLight(1, true);
    s.setRenderState(RenderState::ColorVertex, 0);
    EXPECT_EQ(keyOf(s).vertex, unlit.vertex);

    // Table fog replaces vertex fog.
    s.setRenderState(RenderState::FogTableMode, 3);
    // A second baseline, taken with the table mode set, leaves the vertex fog states as the only
    // change. Without table fog a vertex fog mode does make a new key, as the case table above
    // expects.
    const FixedFunctionKey table = keyOf(s);
    s.setRenderState(RenderState::FogVertexMode, 1);
    s.setRenderState(RenderState::RangeFogEnable, 1);
    EXPECT_EQ(keyOf(s).vertex, table.vertex);
}

// A variant is written for its state: only the stages that run and the lights that are on.
TEST(FixedFunctionKeyTest, AVariantHoldsOnlyTheCodeOfItsState)
{
    DeviceState s = baseState();
    setStage(s, 0, TextureStageState::ColorArg1, 3);
    const FixedFunctionKey key = keyOf(s);
    const std::string pixel = FixedFunctionProgram::pixelSource(key.pixel);
    // Here EXPECT_NE with npos means the text is present and EXPECT_EQ means it is absent.
    EXPECT_NE(pixel.find("texture(s0, qm_tex[0].xy)"), std::string::npos) << pixel;
    EXPECT_NE(pixel.find("qm_c0 = clamp(qm_c01 * qm_c02, 0.0, 1.0);"), std::string::npos);
    // Stage 1 is disabled and must leave no code. The names of stage 0, such as qm_c01, do not
    // contain this text, so they cannot cause a false match.
    EXPECT_EQ(pixel.find("qm_c1"), std::string::npos);
    EXPECT_EQ(pixel.find("uniform int qm_colorOp"), std::string::npos);
    // The alpha test is off, and its function still appears as a constant in the text.
    EXPECT_NE(pixel.find("const int qm_alphaFunc = 8;"), std::string::npos);
    const std::string vertex = FixedFunctionProgram::vertexSource(key.vertex);
    EXPECT_NE(vertex.find("qm_lightDiffuse[0].rgb"), std::string::npos) << vertex;
    // Only light 0 was enabled, so no code may index a second one.
    EXPECT_EQ(vertex.find("qm_lightDiffuse[1].rgb"), std::string::npos);
    // The declared coordinate is a Float2, so the missing two components are filled with 1 and 0.
    EXPECT_NE(vertex.find("vec4 t0 = vec4(v2.xy, 1.0, 0.0);"), std::string::npos);
}

} // namespace
} // namespace qm::gfx::test
