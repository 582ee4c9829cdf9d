/*
 * Supplies names, definitions, slot formulas and the key test for a six-digit water key. The
 * vertex side leaves out lMode and the pixel side leaves out bones, in both the digits and the
 * slot index. The key test also asks the shader set for its profiles, so the set of loaded
 * variants depends on them.
 */
#include "render/shader/MultyShaderWater20.h"

#include "render/shader/ShaderKeyDigits.h"
#include "render/shader/ShaderSet.h"

namespace qm {

MultyShaderWater20::MultyShaderWater20(ShaderSet& set, int32_t sourceId, int32_t vertexBase, int32_t pixelBase)
    : MultyShader(set, sourceId, vertexBase, pixelBase, kVertexSlots, kPixelSlots)
{
}

bool MultyShaderWater20::accepts() const
{
    // The radix of ambient is 6 and that of lMode 3, but only 0 and 1 pass, so the other slots
    // stay empty.
    if (key_.ambient > 1 || key_.lMode > 1)
        return false;
    // Lit water over an ambient pass needs a profile beyond 2.0, which the game never uses.
    if (key_.light != 0 && key_.ambient != 0 && (set_.vertexProfileIndex() == 0 || set_.pixelProfileIndex() == 0))
        return false;
    // With profile index 0, these tests leave 14 pixel combinations per water value: one unlit for
    // each of two ambients, and 2 * 2 * 3 lit ones.
    if (key_.light == 0 && (key_.lMode != 0 || key_.specular != 0))
        return false;
    return true;
}

void MultyShaderWater20::emitDefines()
{
    set_.setBaseDefines();
    ShaderDefineList& d = set_.defines();
    d.add("WATER", "%i", key_.water);
    d.add("BONES", "%i", key_.bones);
    d.add("AMBIENT", "%i", key_.ambient);
    d.add("LIGHT", "%i", key_.light);
    d.add("LMODE", "%i", key_.lMode);
    d.add("SPECULAR", "%i", key_.specular);
}

std::string MultyShaderWater20::vertexVariantName() const
{
    VariantName name("vs-water20");
    name.digit(KeyDigit::Water, key_.water).digit(KeyDigit::Bones, key_.bones);
    name.digit(KeyDigit::Ambient, key_.ambient).digit(KeyDigit::Light, key_.light);
    name.digit(KeyDigit::Specular, key_.specular);
    return name.text();
}

std::string MultyShaderWater20::pixelName(const char* prefix) const
{
    VariantName name(prefix);
    name.digit(KeyDigit::Water, key_.water).digit(KeyDigit::Ambient, key_.ambient);
    name.digit(KeyDigit::Light, key_.light).digit(KeyDigit::Specular, key_.specular);
    name.digit(KeyDigit::LMode, key_.lMode);
    return name.text();
}

std::string MultyShaderWater20::pixelVariantName() const
{
    return pixelName("ps-water20");
}

size_t MultyShaderWater20::vertexSlotIndex() const
{
    // Water is the lowest digit, then specular weighs 3, light 6, bones 18 and ambient 90. Ambient
    // 1 with light 2 and water 1 gives 90 + 12 + 1 = 103.
    const int64_t i = key_.water + 3 * (key_.specular + 2 * (key_.light + 3 * (key_.bones + 5 * int64_t(key_.ambient))));
    return i < 0 ? size_t(-1) : size_t(i);
}

size_t MultyShaderWater20::pixelSlotIndex() const
{
    // Here lMode weighs 9, light 27 and ambient 81, so light 1 with lMode 1 gives 36.
    const int64_t i = key_.water + 3 * (key_.specular + 3 * (key_.lMode + 3 * (key_.light + 3 * int64_t(key_.ambient))));
    return i < 0 ? size_t(-1) : size_t(i);
}

std::vector<MultyShader::Digit> MultyShaderWater20::vertexDigits()
{
    // Since lMode is not stepped or reset here, accepts() sees the value the key already holds; it
    // must be 0 for the unlit keys to pass.
    return {{&key_.ambient, 6}, {&key_.bones, 5}, {&key_.light, 3}, {&key_.specular, 2}, {&key_.water, 3}};
}

std::vector<MultyShader::Digit> MultyShaderWater20::pixelDigits()
{
    return {{&key_.ambient, 6}, {&key_.light, 3}, {&key_.lMode, 3}, {&key_.specular, 3}, {&key_.water, 3}};
}

} // namespace qm
