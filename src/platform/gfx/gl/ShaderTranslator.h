#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/gl/GlslRegisters.h"
#include "platform/gfx/gl/GlslTextureAddressing.h"
#include "platform/gfx/shader/ShaderProgram.h"

namespace qm::gfx {

// A vertex shader input register and the declaration usage that feeds it.
struct ShaderInput {
    std::uint32_t reg = 0;
    DeclUsage usage = DeclUsage::Position;
    std::uint8_t index = 0;
};

struct GlslShader {
    std::string source;
    bool pixel = false;
    std::vector<ShaderInput> inputs;     // vertex shaders
    std::array<std::uint8_t, 16> samplerTypes{}; // 2 = 2d, 3 = cube, 4 = volume (vertex shaders: the first 4)
};

// Translates a shader token stream (vs/ps 1.1 to 3.0) into GLSL 3.30. Both stages share the
// varyings qm_tex[8], qm_color[2] and qm_fog, so any vertex stage links with any pixel stage.
// Registers are globals, so subroutines (label N) become functions qm_lN. Vertex samplers are
// qm_vs0..3. Unsupported: model 3 varyings other than texcoord, color and fog.
class ShaderTranslator {
public:
    static bool translate(std::span<const std::uint32_t> tokens, GlslShader& out, std::string& error);

    // The declarations and helpers of each stage, shared with the fixed-function program.
    static const char* vertexInterface();
    static std::string pixelInterface();
    // With `testAndFog` declaring qm_alphaFunc, qm_fogEnable, qm_fogTableMode and qm_fogUseW.
    static std::string pixelInterface(const std::string& testAndFog);
    // qm_fogFactor(mode, distance, (start, end, density)) for modes 1 exp, 2 exp2, 3 linear.
    static const char* fogFunction();
    // Moves D3D clip space (y down in target memory, z from 0) into GL's: `pos` is the name;
    // user clip planes measure `clipFrom` (clip space for shaders, world space without).
    static std::string vertexEpilogue(const std::string& pos, const std::string& clipFrom);
    // Alpha test, fog when `fog`, and output of `color`.
    static std::string pixelEpilogue(const std::string& color, bool fog);

private:
    explicit ShaderTranslator(const ShaderProgram& program);

    bool run(GlslShader& out, std::string& error);
    bool instruction(const ShaderInstruction& ins);
    bool declaration(const ShaderInstruction& ins);
    bool definition(const ShaderInstruction& ins);
    bool arithmetic(const ShaderInstruction& ins);
    bool matrix(const ShaderInstruction& ins, std::uint32_t columns, std::uint32_t rows);
    bool texture(const ShaderInstruction& ins);
    bool flow(const ShaderInstruction& ins);
    bool predicated(const ShaderInstruction& ins);
    bool setPredicate(const ShaderInstruction& ins);
    bool explicitLevel(const ShaderInstruction& ins);
    std::uint32_t label(const ShaderInstruction& ins, std::size_t i);
    std::string samplerName(std::uint32_t sampler) const;
    const char* coordinates(std::uint32_t sampler) const;
    std::string sample(std::uint32_t sampler, const std::string& coords, const char* extra) const;
    std::string src(const ShaderInstruction& ins, std::size_t i, std::uint32_t offset = 0);
    std::string scalar(const ShaderInstruction& ins, std::size_t i);
    void emit(const std::string& line)
    {
        if (target_)
            *target_ += "    " + line + "\n";
    }
    bool pixel() const { return program_.version.type == ShaderType::Pixel; }
    std::string header() const;
    std::string mainPrologue() const;
    std::string registers() const;
    std::string epilogue() const;

    const ShaderProgram& program_;
    GlslRegisters regs_;
    GlslTextureAddressing addressing_;
    GlslShader shader_;
    std::string body_;
    std::string globals_;   // definitions' declarations
    std::string prologue_;  // definitions' values and model 3 pixel inputs, first in main
    std::string routine_;   // the subroutine being translated
    std::string routines_;  // the finished subroutines
    std::string* target_ = &body_;
    std::uint32_t routineLabel_ = 0;
    std::set<std::uint32_t> labels_;
    int keeps_ = 0;
    std::string error_;
    std::string outputs_; // model 3 vertex outputs copied to the varyings at the end
    int loops_ = 0;
};

} // namespace qm::gfx
