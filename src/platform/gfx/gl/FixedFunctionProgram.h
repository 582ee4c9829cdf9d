#pragma once

#include <string>
#include <vector>

#include "platform/gfx/gl/FixedFunctionKey.h"
#include "platform/gfx/gl/ShaderTranslator.h"

namespace qm::gfx {

// The GLSL stand-ins for the fixed-function pipeline: one variant per FixedFunctionKey written
// out for its state, the rest of the state in uniforms the device sets per draw. Transform or pre-transformed
// positions; lighting with up to 8 lights, the material and its colour sources; texture
// coordinates per stage (TEXCOORDINDEX with camera-space generation, texture transforms with
// COUNTn and PROJECTED); vertex fog; texture stages 0..7 with their colour and alpha
// operations, TEMP results and specular; then the common fog and alpha test. Cube textures
// are not sampled by these stages.
class FixedFunctionProgram {
public:
    static std::string vertexSource(const FixedVertexKey& key);
    static std::string pixelSource(const FixedPixelKey& key);
    // Attribute registers of the vertex stage: position, diffuse, texcoord 0, pre-transformed
    // position, normal, specular, texcoords 1..7.
    static std::vector<ShaderInput> inputs();
    static constexpr std::uint32_t kDiffuseRegister = 1;
    static constexpr std::uint32_t kNormalRegister = 4;
    static constexpr std::uint32_t kSpecularRegister = 5;
    static constexpr std::uint32_t kTexCoordRegister = 6; // sets 1..7; set 0 is register 2
};

} // namespace qm::gfx
