/*
 * Maps a material kind and the video detail level to one element pass and runs it. choose() only
 * decides and run() carries the choice out, so the two can be called apart. Detail levels 1 and 2
 * use the shader mapping, level 0 the fixed-function one, and other levels give None.
 */
#include "render/pass/ElementPassTable.h"

#include "render/pass/ElementPasses.h"

namespace qm {

namespace {

using Pass = ElementPassTable::Pass;

Pass shaderPass(int32_t kind, int32_t water, bool secondary)
{
    // Kinds 58 to 60 and those outside 0..61 match no test and end as None.
    if ((kind >= 0 && kind <= 15) || (kind >= 18 && kind <= 25) || (kind >= 29 && kind <= 57))
        return Pass::Lit;
    if (kind == 16)
        return secondary ? Pass::None : Pass::Ambient;
    if (kind == 17)
        return Pass::Ambient;
    // A secondary render draws no water. Otherwise kind 27 gives Water when water is 2 and
    // WaterNormal for other values.
    if (kind >= 26 && kind <= 28)
        return secondary ? Pass::None : water == 2 ? Pass::Water : Pass::WaterNormal;
    if (kind == 61)
        return Pass::FailedMaterial;
    return Pass::None;
}

// Kinds 16, 17 and 33 upward have no fixed-function pass, so they draw nothing at detail level 0.
Pass fixedPass(int32_t kind, bool secondary)
{
    switch (kind) {
    case 0: case 1: case 2: case 19: case 21:
        return Pass::FixedLightmap;
    case 3: case 4: case 5: case 18: case 20:
        return Pass::FixedDiffuse;
    case 6: case 7: case 8: case 12: case 13: case 22: case 24: case 29: case 30:
        return Pass::FixedDiffuseLit;
    case 9: case 10: case 11: case 14: case 15: case 23: case 25: case 31: case 32:
        return Pass::FixedLightmapLit;
    case 26: case 27: case 28:
        return secondary ? Pass::None : Pass::FixedWater;
    default:
        return Pass::None;
    }
}

} // namespace

Pass ElementPassTable::choose(int32_t kind, int32_t details, int32_t water, bool secondary, bool debug)
{
    // Debug wins over kind and detail level, even when these would give None.
    if (debug)
        return Pass::Debug;
    if (details == 1 || details == 2)
        return shaderPass(kind, water, secondary);
    if (details == 0)
        return fixedPass(kind, secondary);
    return Pass::None;
}

int32_t ElementPassTable::run(Pass pass, PassElement& element, int32_t materialIndex, int32_t lightIndex,
                              int32_t lightPass, int32_t subPass)
{
    switch (pass) {
    case Pass::Debug: return renderElementDebugPass(element, materialIndex, lightIndex, subPass);
    // The caller's light index is dropped: this pass gets -1.
    case Pass::FailedMaterial: return renderElementFailedMaterialPass(element, materialIndex, -1, subPass);
    case Pass::Ambient: return renderElementAmbientPass(element, materialIndex, lightIndex, subPass);
    case Pass::Lit: return renderElementLitPass(element, materialIndex, lightIndex, lightPass, subPass);
    case Pass::Water: return renderElementWaterPass(element, materialIndex, lightIndex, lightPass, subPass);
    case Pass::WaterNormal:
        return renderElementWaterNormalPass(element, materialIndex, lightIndex, lightPass, subPass);
    case Pass::FixedDiffuse: return renderElementFixedDiffusePass(element, materialIndex);
    case Pass::FixedLightmap: return renderElementFixedLightmapPass(element, materialIndex);
    case Pass::FixedLightmapLit: return renderElementFixedLightmapLitPass(element, materialIndex, lightPass);
    case Pass::FixedDiffuseLit: return renderElementFixedDiffuseLitPass(element, materialIndex, lightPass);
    case Pass::FixedWater: return renderElementFixedWaterPass(element, materialIndex);
    case Pass::None: break;
    }
    // -2 tells the caller that no pass ran, whereas the fixed-function passes return 0 even when
    // they skip the draw.
    return -2;
}

} // namespace qm
