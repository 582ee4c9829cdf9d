/*
 * Adjusts a dynamic material shader key by clearing digits that exclude each other, then selects
 * the variant. select() works on the shader's own key in place, so it saves the caller's digits
 * first and puts them back whether or not the selection succeeds.
 */
#include "render/pass/DynamicKeyFit.h"

#include "core/log/Log.h"
#include "render/material/Material.h"
#include "render/pass/PassState.h"

namespace qm {

bool DynamicKeyFit::fit(MultyShaderDynamic20::Setup& k, Material& material)
{
    const MultyShaderDynamic20::Setup before = k;
    // Order matters: a key with envMap, lMask, light, terrain and parallax all 1 loses lMask here,
    // then envMap, so the parallax test below no longer fires and parallax stays 1.
    if (k.envMap != 0 && k.lMask != 0)
        k.lMask = 0;
    if (k.envMap != 0 && k.light != 0 && k.terrain == 1)
        k.envMap = 0;
    if (k.parallax == 1 && k.envMap != 0)
        k.parallax = 0;
    if (k.normalMap == 1 && k.envMap == 0 && k.light == 0 && k.ambient != Material::AMBIENT_LM)
        k.normalMap = 0;
    const bool changed = k.lMask != before.lMask || k.envMap != before.envMap || k.parallax != before.parallax ||
                         k.normalMap != before.normalMap;
    if (changed && material.firstKeyChange())
        Log::warning("Material [%i] has no shader for [LMASK=%i][ENVMAP=%i][PARALLAX=%i][NMAP=%i]: drawn with "
                     "[LMASK=%i][ENVMAP=%i][PARALLAX=%i][NMAP=%i]",
                     material.kind(), before.lMask, before.envMap, before.parallax, before.normalMap, k.lMask,
                     k.envMap, k.parallax, k.normalMap);
    return changed;
}

bool DynamicKeyFit::select(MultyShaderDynamic20& shader, Material& material)
{
    MultyShaderDynamic20::Setup& key = shader.key();
    const MultyShaderDynamic20::Setup wanted = key;
    fit(key, material);
    const bool ok = PassState::select(shader, material);
    key = wanted;
    return ok;
}

} // namespace qm
