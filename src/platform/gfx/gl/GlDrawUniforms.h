#pragma once

#include <array>
#include <vector>

#include "platform/gfx/DeviceState.h"
#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/gl/GlProgram.h"

namespace qm::gfx {

// Sends the device state that a draw's program reads as uniforms.
class GlDrawUniforms {
public:
    // Viewport fix-up, alpha test, fog and user clip planes: read by every program.
    static void common(GlProgram& program, const DeviceState& state);
    static void bumpEnvironment(GlProgram& program, const DeviceState& state);
    // The shader constant registers that changed since the program last received them.
    static void constants(GlProgram& program, const DeviceState& state, bool vertex, bool pixel);
    // Transforms, lighting, texture coordinates and texture stages of the fixed-function program;
    // `fixedVertex` when no vertex shader feeds the stages.
    static void fixedFunction(GlProgram& program, const DeviceState& state, const std::vector<VertexElement>& declaration,
                              const std::array<bool, 8>& stageTextures, bool fixedVertex);
};

} // namespace qm::gfx
