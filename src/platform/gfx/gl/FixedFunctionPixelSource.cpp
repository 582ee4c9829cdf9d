// The pixel stage of a fixed-function variant: the enabled texture stages written out one
// after another, each operation as its own expression, then specular, fog and the alpha test.
#include "platform/gfx/gl/FixedFunctionProgram.h"

namespace qm::gfx {

namespace {

// Opens main() and leaves it open for the stages; pixelSource() adds the closing brace. It uses
// qm_color without declaring it, so the interface text must come first. The current register
// starts as the first vertex colour, so with no active stage that colour passes through.
const char* kPixelHead = R"(uniform sampler2D s0;
uniform sampler2D s1;
uniform sampler2D s2;
uniform sampler2D s3;
uniform sampler2D s4;
uniform sampler2D s5;
uniform sampler2D s6;
uniform sampler2D s7;
uniform vec4 qm_stageConstant[8];
uniform vec4 qm_textureFactor;
void main()
{
    vec4 qm_current = qm_color[0];
    vec4 qm_temp = vec4(0.0);
)";

// An argument: its register, then complement, then alpha replicate.
std::string argument(std::int32_t arg, const std::string& tex, const std::string& stage)
{
    // The low three bits choose the register, and both 6 and 7 reach the stage constant. Argument
    // 0x32 picks the texture (2), then complements and replicates it: "(1.0 - qm_t0).aaaa".
    const std::int32_t which = arg & 7;
    std::string v = which == 0 ? "qm_color[0]"
        : which == 1           ? "qm_current"
        : which == 2           ? tex
        : which == 3           ? "qm_textureFactor"
        : which == 4           ? "qm_color[1]"
        : which == 5           ? "qm_temp"
                               : "qm_stageConstant[" + stage + "]";
    if ((arg & 0x10) != 0)
        v = "(1.0 - " + v + ")";
    if ((arg & 0x20) != 0)
        v = v + ".aaaa";
    return v;
}

// Must agree with combine(): an argument that combine() uses but this function denies would be an
// undeclared variable in the shader. Only 25 and 26 read argument 0.
bool readsArgument(std::int32_t op, int which)
{
    switch (op) {
    case 2: return which == 1;
    case 3: return which == 2;
    case 25:
    case 26: return true;
    default: return which != 0;
    }
}

// Returns an unclamped expression. The arguments arrive as plain variable names, so they need no
// parentheses here. Operation 4 has no case of its own and takes the default product.
std::string combine(std::int32_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                    const std::string& tex)
{
    switch (op) {
    case 2: return a1;
    case 3: return a2;
    case 5: return "2.0 * " + a1 + " * " + a2;
    case 6: return "4.0 * " + a1 + " * " + a2;
    case 7: return a1 + " + " + a2;
    case 8: return a1 + " + " + a2 + " - 0.5";
    case 9: return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case 10: return a1 + " - " + a2;
    case 11: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // GLSL mix(x, y, f) is x * (1 - f) + y * f, so argument 1 is weighted by the alpha and
    // argument 2 by the rest. This case and the other blends differ only in where that alpha comes
    // from.
    case 12: return "mix(" + a2 + ", " + a1 + ", qm_color[0].a)";
    case 13: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case 14: return "mix(" + a2 + ", " + a1 + ", qm_textureFactor.a)";
    case 15: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case 16: return "mix(" + a2 + ", " + a1 + ", qm_current.a)";
    case 18: return "vec4(" + a1 + ".rgb + " + a1 + ".a * " + a2 + ".rgb, " + a1 + ".a)";
    case 19: return "vec4(" + a1 + ".rgb * " + a2 + ".rgb + " + a1 + ".a, " + a1 + ".a)";
    case 20: return "vec4((1.0 - " + a1 + ".a) * " + a2 + ".rgb + " + a1 + ".rgb, " + a1 + ".a)";
    case 21: return "vec4((1.0 - " + a1 + ".rgb) * " + a2 + ".rgb + " + a1 + ".a, " + a1 + ".a)";
    // Expands both colours from 0..1 to -1..1 before the dot product, so 0.5 counts as zero, and
    // spreads the result over all four components.
    case 24: return "vec4(dot(2.0 * " + a1 + ".rgb - 1.0, 2.0 * " + a2 + ".rgb - 1.0))";
    case 25: return a0 + " + " + a1 + " * " + a2;
    case 26: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return a1 + " * " + a2;
    }
}

// One operation of stage `i` on its three arguments, clamped; the arguments read the
// registers as they were before the stage.
std::string operation(const std::string& name, std::int32_t op, const std::array<std::int32_t, 3>& args,
                      const std::string& tex, const std::string& stage)
{
    std::string s;
    std::string a[3];
    for (int k = 0; k < 3; ++k) {
        // Argument variables add a digit to the result name: "qm_c0" reads "qm_c00" to "qm_c02".
        // With eight stages at most, stage numbers have one digit and these names cannot clash.
        a[k] = name + std::to_string(k);
        if (readsArgument(op, k))
            s += "    vec4 " + a[k] + " = " + argument(args[std::size_t(k)], tex, stage) + ";\n";
    }
    return s + "    vec4 " + name + " = clamp(" + combine(op, a[0], a[1], a[2], tex) + ", 0.0, 1.0);\n";
}

// Writes the stage's texture read, colour operation and alpha operation, and assigns the register
// last. That order lets the alpha operation still see the values from before the stage.
std::string stage(const FixedPixelKey& k, std::size_t i)
{
    const std::string n = std::to_string(i);
    const std::string tex = "qm_t" + n;
    std::string s;
    if (k.stageTexture[i]) {
        const std::int32_t d = k.texDivide[i];
        const std::string coords = "qm_tex[" + n + "]";
        // The stored divisor is one above the component index: 4 on stage 0 gives "qm_tex[0].xy /
        // qm_tex[0][3]".
        s += "    vec4 " + tex + " = texture(s" + n + ", "
            + (d == 0 ? coords + ".xy" : coords + ".xy / " + coords + "[" + std::to_string(d - 1) + "]") + ");\n";
    } else {
        // White stands in for a missing texture, so multiplying by it leaves the other argument
        // unchanged.
        s += "    vec4 " + tex + " = vec4(1.0);\n";
    }
    const std::string c = "qm_c" + n;
    s += operation(c, k.colorOp[i], {k.colorArg0[i], k.colorArg1[i], k.colorArg2[i]}, tex, n);
    // The dot product fills alpha too; a disabled alpha operation keeps the current alpha.
    if (k.colorOp[i] != 24) {
        if (k.alphaOp[i] == 1) {
            s += "    " + c + ".a = qm_current.a;\n";
        } else {
            const std::string a = "qm_a" + n;
            // Computes all four components with the alpha arguments, but only .a is kept.
            s += operation(a, k.alphaOp[i], {k.alphaArg0[i], k.alphaArg1[i], k.alphaArg2[i]}, tex, n);
            s += "    " + c + ".a = " + a + ".a;\n";
        }
    }
    // Only 5 selects the temporary register; other values, including 0, write the current one.
    return s + "    " + (k.resultArg[i] == 5 ? "qm_temp" : "qm_current") + " = " + c + ";\n";
}

// Written as constants rather than uniforms, so the shader compiler can drop the branches a
// variant does not take.
std::string testAndFogConstants(const FixedPixelKey& k)
{
    return "const int qm_alphaFunc = " + std::to_string(k.alphaFunc) + ";\n"
        + "const bool qm_fogEnable = " + (k.fogEnable ? "true" : "false") + ";\n"
        + "const int qm_fogTableMode = " + std::to_string(k.fogTableMode) + ";\n"
        + "const bool qm_fogUseW = " + (k.fogUseW ? "true" : "false") + ";\n";
}

} // namespace

std::string FixedFunctionProgram::pixelSource(const FixedPixelKey& key)
{
    // GLSL requires the version directive before any other code, so it leads the text.
    std::string s = std::string("#version 330 core\n") + ShaderTranslator::pixelInterface(testAndFogConstants(key))
        + ShaderTranslator::fogFunction() + kPixelHead;
    // The stages run up to the first disabled one.
    for (std::size_t i = 0; i < key.colorOp.size() && key.colorOp[i] != 1; ++i)
        s += stage(key, i);
    s += "    vec4 color = qm_current;\n";
    // Added after the last stage and to rgb only, so the alpha left by the stages is unchanged.
    // The clamp keeps bright sums within 1.0.
    if (key.specularAdd)
        s += "    color.rgb = clamp(color.rgb + qm_color[1].rgb, 0.0, 1.0);\n";
    return s + ShaderTranslator::pixelEpilogue("color", true) + "}\n";
}

} // namespace qm::gfx
