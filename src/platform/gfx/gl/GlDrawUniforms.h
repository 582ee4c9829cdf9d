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
    // Transforms, material, lights, texture matrices and stage constants of the fixed-function
    // program.
    static void fixedFunction(GlProgram& program, const DeviceState& state);
    static void lights(GlProgram& program, const DeviceState& state, const Matrix& view);
};

} // namespace qm::gfx
