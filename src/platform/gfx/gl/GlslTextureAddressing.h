#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// The texture-addressing instructions of pixel shader models 1.1 to 1.3 as GLSL: bump mapping
// through the stage's matrix (qm_bumpEnv, qm_bumpLum), dependent reads from a register's
// channels, dot products, and the texm3x2/texm3x3 matrices whose pad rows collect in qm_pad.
// Texture register n holds tn; qm_tex[n] is its interpolated coordinate set.
class GlslTextureAddressing {
public:
    // A sample of stage `stage` at the coordinate expression (a vec2 or vec3).
    using Sampler = std::function<std::string(std::uint32_t stage, const std::string& coords)>;
    // The GLSL name of a register (constants the shader defines have their own).
    using Register = std::function<std::string(const ShaderParameter& p)>;

    GlslTextureAddressing(Sampler sample, Register name) : sample_(std::move(sample)), name_(std::move(name)) {}

    static bool handles(std::uint16_t opcode);
    // Stages read with three coordinates (cube maps) by this instruction; -1 for none.
    static int cubeStage(const ShaderInstruction& ins);
    // The statements of one instruction; false with a message when the matrix rows are out of order.
    bool translate(const ShaderInstruction& ins, std::string& out, std::string& error);

private:
    std::string row(std::uint32_t stage, std::uint32_t source) const;

    Sampler sample_;
    Register name_;
    std::uint32_t pads_ = 0;  // pad rows written since the last matrix instruction
    std::uint32_t first_ = 0; // the texture register of the first pad row
};

} // namespace qm::gfx
