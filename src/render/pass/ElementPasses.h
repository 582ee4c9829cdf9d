#pragma once

#include <cstdint>

namespace qm {

class PassElement;
class ShaderEntry;
struct ShadowPassRecord;

// The passes that draw one material of a model element. Each chooses its shaders, fills the
// constants, sets the draw state and draws; each answers 0 (no further level). A pass that
// finds no shader variant for the material's key turns it into the failed material.
int32_t renderElementDebugPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t subPass);
int32_t renderElementFailedMaterialPass(PassElement& element, int32_t materialIndex, int32_t lightIndex,
                                        int32_t subPass);
int32_t renderElementHighlightPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t subPass);
int32_t renderElementAmbientPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t subPass);
int32_t renderElementLitPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t lightPass,
                             int32_t subPass);
int32_t renderElementShadowReceiverPass(PassElement& element, int32_t materialIndex, const ShadowPassRecord& record);
int32_t renderElementDepthPass(PassElement& element, int32_t materialIndex);
int32_t renderElementShadowCasterPass(PassElement& element, int32_t materialIndex, const ShadowPassRecord& record);
int32_t renderElementWaterPass(PassElement& element, int32_t materialIndex, int32_t lightIndex, int32_t lightPass,
                               int32_t subPass);
int32_t renderElementWaterNormalPass(PassElement& element, int32_t materialIndex, int32_t lightIndex,
                                     int32_t lightPass, int32_t subPass);
void bindWaterTextures(ShaderEntry* pixel, ShaderEntry* vertex, bool reflection);
int32_t renderElementFixedDiffusePass(PassElement& element, int32_t materialIndex);
int32_t renderElementFixedLightmapPass(PassElement& element, int32_t materialIndex);
int32_t renderElementFixedLightmapLitPass(PassElement& element, int32_t materialIndex, int32_t lightPass);
int32_t renderElementFixedDiffuseLitPass(PassElement& element, int32_t materialIndex, int32_t lightPass);
bool bindFixedWaterTexture(float phase);
int32_t renderElementFixedWaterPass(PassElement& element, int32_t materialIndex);
int32_t renderElementRainMapPass(PassElement& element, int32_t materialIndex);

} // namespace qm
