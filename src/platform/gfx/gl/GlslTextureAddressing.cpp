/*
 * Builds the GLSL text of one texture-addressing instruction at a time. translate() takes the
 * destination number as the stage and the first source number as the register to read, then fills
 * a statement template, going through the two callbacks for samples and for the eye register. Pad
 * instructions leave a count and a first register behind in the object, and the closing matrix
 * instruction checks against them, so a shader's instructions must pass through one object in
 * program order.
 */
#include "platform/gfx/gl/GlslTextureAddressing.h"

namespace qm::gfx {

namespace {

enum Op : std::uint16_t {
    TexBem = 67, TexBemL = 68, TexReg2Ar = 69, TexReg2Gb = 70, TexM3x2Pad = 71, TexM3x2Tex = 72, TexM3x3Pad = 73,
    TexM3x3Tex = 74, TexM3x3Spec = 76, TexM3x3VSpec = 77, TexReg2Rgb = 82, TexDp3Tex = 83, TexM3x2Depth = 84,
    TexDp3 = 85, TexM3x3 = 86,
};

std::string t(std::uint32_t n)
{
    return "t" + std::to_string(n);
}

std::string coords(std::uint32_t n)
{
    return "qm_tex[" + std::to_string(n) + "]";
}

// The matrix is a vec4 holding two pairs: .xy is scaled by the source's x and .zw by its y, and
// both are added to the stage's own coordinates.
std::string bumped(std::uint32_t stage, std::uint32_t source)
{
    const std::string m = "qm_bumpEnv[" + std::to_string(stage) + "]";
    return coords(stage) + ".xy + " + t(source) + ".x * " + m + ".xy + " + t(source) + ".y * " + m + ".zw";
}

// The reflection of the eye vector about the normal the three rows make.
std::string reflection(const std::string& eye)
{
    return "2.0 * qm_n * dot(qm_n, " + eye + ") / dot(qm_n, qm_n) - " + eye;
}

} // namespace

// 75 lies inside the first range but has no entry in Op, so it is cut out; translate() would
// reject it.
bool GlslTextureAddressing::handles(std::uint16_t op)
{
    return (op >= TexBem && op <= TexM3x3VSpec && op != 75) || (op >= TexReg2Rgb && op <= TexM3x3);
}

// TexM3x3 is left out although it has three rows, because it stores the dot products without
// sampling.
int GlslTextureAddressing::cubeStage(const ShaderInstruction& ins)
{
    const bool cube = ins.opcode == TexM3x3Tex || ins.opcode == TexM3x3Spec || ins.opcode == TexM3x3VSpec;
    return cube && !ins.destinations.empty() ? static_cast<int>(ins.destinations[0].number) : -1;
}

std::string GlslTextureAddressing::row(std::uint32_t stage, std::uint32_t source) const
{
    return "dot(" + coords(stage) + ".xyz, " + t(source) + ".xyz)";
}

bool GlslTextureAddressing::translate(const ShaderInstruction& ins, std::string& out, std::string& error)
{
    if (ins.destinations.empty() || ins.sources.empty()) {
        error = "missing parameter";
        return false;
    }
    const std::uint32_t m = ins.destinations[0].number;
    const std::uint32_t n = ins.sources[0].number;
    const bool pad = ins.opcode == TexM3x2Pad || ins.opcode == TexM3x3Pad;
    const bool twoRows = ins.opcode == TexM3x2Tex || ins.opcode == TexM3x2Depth;
    const bool threeRows = ins.opcode == TexM3x3Tex || ins.opcode == TexM3x3Spec || ins.opcode == TexM3x3VSpec
        || ins.opcode == TexM3x3;
    // Rows must use consecutive registers. With pads at t1 and t2, the first sets first_ to 1 and
    // fills qm_pad[0], the second must equal 1 + 1 and fills qm_pad[1], and the closing
    // instruction must then be at t3.
    if (pad) {
        const std::uint32_t rows = ins.opcode == TexM3x2Pad ? 1 : 2;
        if (pads_ >= rows || (pads_ > 0 && m != first_ + pads_)) {
            error = "matrix rows out of order";
            return false;
        }
        first_ = pads_ == 0 ? m : first_;
        out = "qm_pad[" + std::to_string(pads_++) + "] = " + row(m, n) + ";";
        return true;
    }
    if ((twoRows || threeRows) && (pads_ != (twoRows ? 1u : 2u) || m != first_ + pads_)) {
        error = "matrix rows out of order";
        return false;
    }
    // Clears the count for the next matrix but keeps first_, which TexM3x3VSpec still needs below
    // to find the coordinate sets of its pad rows.
    pads_ = 0;
    const std::string last = row(m, n);
    switch (ins.opcode) {
    case TexBem: out = t(m) + " = " + sample_(m, bumped(m, n)) + ";"; break;
    case TexBemL:
        out = t(m) + " = " + sample_(m, bumped(m, n)) + ";\n    " + t(m) + ".rgb *= clamp(" + t(n) + ".z * qm_bumpLum["
            + std::to_string(m) + "].x + qm_bumpLum[" + std::to_string(m) + "].y, 0.0, 1.0);";
        break;
    case TexReg2Ar: out = t(m) + " = " + sample_(m, "vec2(" + t(n) + ".w, " + t(n) + ".x)") + ";"; break;
    case TexReg2Gb: out = t(m) + " = " + sample_(m, "vec2(" + t(n) + ".y, " + t(n) + ".z)") + ";"; break;
    case TexReg2Rgb: out = t(m) + " = " + sample_(m, t(n) + ".xyz") + ";"; break;
    case TexDp3Tex: out = t(m) + " = " + sample_(m, "vec2(" + last + ", 0.0)") + ";"; break;
    case TexDp3: out = t(m) + " = vec4(" + last + ");"; break;
    case TexM3x2Tex: out = t(m) + " = " + sample_(m, "vec2(qm_pad.x, " + last + ")") + ";"; break;
    case TexM3x2Depth: // z / w of the two rows; 1 where w is 0
        out = "{ float qm_w = " + last + "; oDepth = vec4(qm_w == 0.0 ? 1.0 : clamp(qm_pad.x / qm_w, 0.0, 1.0)); }";
        break;
    case TexM3x3: out = t(m) + " = vec4(qm_pad.xy, " + last + ", 1.0);"; break;
    case TexM3x3Tex: out = t(m) + " = " + sample_(m, "vec3(qm_pad.xy, " + last + ")") + ";"; break;
    case TexM3x3Spec:
    case TexM3x3VSpec: {
        if (ins.opcode == TexM3x3Spec && ins.sources.size() < 2) {
            error = "missing eye vector";
            return false;
        }
        // TexM3x3VSpec has no eye register: the vector is spread over the w components of the
        // three rows' coordinate sets.
        const std::string eye = ins.opcode == TexM3x3Spec
            ? name_(ins.sources[1]) + ".xyz"
            : "vec3(" + coords(first_) + ".w, " + coords(first_ + 1) + ".w, " + coords(m) + ".w)";
        // The braces keep qm_n local, so several such instructions can stand in one function.
        out = "{ vec3 qm_n = vec3(qm_pad.xy, " + last + "); " + t(m) + " = " + sample_(m, reflection(eye)) + "; }";
        break;
    }
    default: error = "not a texture-addressing instruction"; return false;
    }
    return true;
}

} // namespace qm::gfx
