#pragma once

#include <string>
#include <vector>

#include "platform/gfx/gl/ShaderTranslator.h"

namespace qm::gfx {

// The GLSL stand-ins for the fixed-function pipeline: world-view-projection transform or
// pre-transformed screen positions, the diffuse vertex colour, and texture stage 0 with the
// simple colour and alpha operations (select, modulate, add, subtract). No lighting, fog or
// further stages yet.
class FixedFunctionProgram {
public:
    static std::string vertexSource();
    static std::string pixelSource();
    // Attribute registers of the vertex stage: position, diffuse, texcoord 0, pre-transformed position.
    static std::vector<ShaderInput> inputs();
    static constexpr std::uint32_t kDiffuseRegister = 1;
};

} // namespace qm::gfx
