/*
 * Turns a ten-digit material key into variant names, definitions and slot indices, and decides
 * which digit combinations exist. Loading steps through vertexDigits() or pixelDigits(), keeps the
 * keys that accepts() passes and stores each entry at its slot index. Drawing reads the same index
 * formulas, so radices, formulas and slot counts have to change together.
 */
#include "render/shader/MultyShaderDynamic20.h"

#include "render/shader/ShaderKeyDigits.h"
#include "render/shader/ShaderSet.h"

#include <algorithm>

namespace qm {

namespace {

enum Ambient : int32_t { AmbientNo, AmbientBase, AmbientTile, AmbientLm, AmbientSkin, AmbientUnit };

} // namespace

MultyShaderDynamic20::MultyShaderDynamic20(ShaderSet& set) : MultyShader(set, 240, 25, 26, kVertexSlots, kPixelSlots)
{
}

bool MultyShaderDynamic20::accepts(const Setup& k)
{
    if (k.ambient == AmbientTile && k.terrain != 0)
        return false;
    // Parallax excludes environment maps, and on terrain it excludes a key with both ambient and
    // light.
    if (k.parallax == 1 && (k.envMap != 0 || (k.terrain == 1 && k.ambient != 0 && k.light != 0)))
        return false;
    if (k.envMap != 0 && (k.lMask != 0 || k.lMode == 2 || (k.light != 0 && k.terrain == 1)))
        return false;
    // The light mask and light mode mean nothing without a light, so only their zero values pass.
    if (k.light == 0 && (k.lMask != 0 || k.lMode != 0))
        return false;
    // Both values keep their place in the radix of 6, so their slots stay empty after loading.
    if (k.ambient == AmbientSkin || k.ambient == AmbientUnit)
        return false;
    // A normal map needs something that uses it: an environment map, a light or AmbientLm.
    if (k.normalMap == 1 && !(k.envMap != 0 || k.light != 0 || k.ambient == AmbientLm))
        return false;
    if (k.terrain == 1 && (k.lMask != 0 || k.lMode == 2))
        return false;
    // Without a light, specular passes only together with AmbientLm.
    if (k.light == 0 && k.specular != 0 && k.ambient != AmbientLm)
        return false;
    return true;
}

void MultyShaderDynamic20::emitDefines()
{
    set_.setBaseDefines();
    ShaderDefineList& d = set_.defines();
    d.add("BONES", "%i", key_.bones);
    d.add("LIGHT", "%i", key_.light);
    d.add("ENVMAP", "%i", key_.envMap);
    d.add("LMASK", "%i", key_.lMask);
    d.add("LMODE", "%i", key_.lMode);
    d.add("AMBIENT", "%i", key_.ambient);
    d.add("SPECULAR", "%i", key_.specular);
    d.add("PARALLAX", "%i", key_.parallax);
    d.add("NORMALMAP", "%i", key_.normalMap);
    d.add("TERRAIN", "%i", key_.terrain);
}

std::string MultyShaderDynamic20::vertexVariantName() const
{
    // The digit order here is part of the package name and is independent of the slot order;
    // reordering it would ask for other names.
    VariantName name("vs-dyn20");
    name.digit(KeyDigit::Bones, key_.bones).digit(KeyDigit::Terrain, key_.terrain);
    name.digit(KeyDigit::EnvMap, key_.envMap).digit(KeyDigit::Light, key_.light);
    name.digit(KeyDigit::LMask, key_.lMask).digit(KeyDigit::Ambient, key_.ambient);
    name.digit(KeyDigit::Specular, key_.specular).digit(KeyDigit::NormalMap, key_.normalMap);
    name.digit(KeyDigit::Parallax, key_.parallax).digit(KeyDigit::LMode, key_.lMode);
    return name.text();
}

std::string MultyShaderDynamic20::pixelVariantName() const
{
    VariantName name("ps-dyn20");
    name.digit(KeyDigit::Terrain, key_.terrain).digit(KeyDigit::EnvMap, key_.envMap);
    name.digit(KeyDigit::Light, key_.light).digit(KeyDigit::LMask, key_.lMask);
    name.digit(KeyDigit::Ambient, key_.ambient).digit(KeyDigit::Specular, key_.specular);
    name.digit(KeyDigit::NormalMap, key_.normalMap).digit(KeyDigit::Parallax, key_.parallax);
    name.digit(KeyDigit::LMode, key_.lMode);
    return name.text();
}

size_t MultyShaderDynamic20::vertexSlotIndex() const
{
    // Vertex shaders do not tell a constant specular from a specular map.
    const int64_t s = std::min(key_.specular, 1);
    // Values above 4 share the slot of envMap 4, the highest one the enumeration reaches.
    const int64_t e = std::min(key_.envMap, 4);
    // A mixed-radix number with lMode as the lowest digit: light weighs 288 and bones 8640, so
    // light 1 with bones 2 and the rest zero gives 288 + 17280 = 17568. Digits must stay within
    // their radices, because lMode 3 would give the same index as parallax 1 with lMode 0.
    const int64_t i =
        key_.lMode +
        3 * (key_.parallax +
             2 * (key_.normalMap +
                  2 * (s + 2 * (key_.ambient +
                                6 * (key_.lMask + 2 * (key_.light + 3 * (e + 5 * (key_.terrain + 2 * int64_t(key_.bones)))))))));
    return i < 0 ? size_t(-1) : size_t(i);
}

size_t MultyShaderDynamic20::pixelSlotIndex() const
{
    // Specular keeps all three values here and bones is left out. Light weighs 432 and specular
    // 12, so light 1 with specular 2 gives 456.
    const int64_t i =
        key_.lMode +
        3 * (key_.parallax +
             2 * (key_.normalMap +
                  2 * (key_.specular +
                       3 * (key_.ambient + 6 * (key_.lMask + 2 * (key_.light + 3 * (key_.envMap + 5 * int64_t(key_.terrain))))))));
    return i < 0 ? size_t(-1) : size_t(i);
}

std::vector<MultyShader::Digit> MultyShaderDynamic20::vertexDigits()
{
    // Specular has radix 2, to match the clamp in vertexSlotIndex(). The order of the digits sets
    // only the order of loading, not the slots.
    return {{&key_.normalMap, 2}, {&key_.lMode, 3},    {&key_.ambient, 6}, {&key_.envMap, 5},
            {&key_.light, 3},     {&key_.lMask, 2},    {&key_.specular, 2}, {&key_.bones, 5},
            {&key_.terrain, 2},   {&key_.parallax, 2}};
}

std::vector<MultyShader::Digit> MultyShaderDynamic20::pixelDigits()
{
    return {{&key_.parallax, 2}, {&key_.terrain, 2}, {&key_.normalMap, 2}, {&key_.envMap, 5}, {&key_.ambient, 6},
            {&key_.light, 3},    {&key_.lMask, 2},   {&key_.lMode, 3},      {&key_.specular, 3}};
}

} // namespace qm
