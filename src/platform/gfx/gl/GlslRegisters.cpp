/*
 * Turns shader register operands into GLSL text. Reads go from registerName through a swizzle and
 * a source modifier in source(); writes go through assign(), which adds the shift, clamp and write
 * mask. Constants come from a uniform bank or from a local name when the shader defines them
 * itself. An empty string marks an operand that cannot be expressed, and source() passes it on to
 * its caller.
 */
#include "platform/gfx/gl/GlslRegisters.h"

namespace qm::gfx {

namespace {

std::string numbered(const char* prefix, std::uint32_t n)
{
    return prefix + std::to_string(n);
}

// x is pasted in without brackets of its own, so it must already bind tightly, as a swizzled name
// does. Dz and Dw divide by the component after the swizzle: r0.xyzw becomes (r0.xyzw /
// r0.xyzw.z).
std::string modified(SourceModifier m, const std::string& x)
{
    switch (m) {
    case SourceModifier::None: return x;
    case SourceModifier::Neg: return "(-" + x + ")";
    case SourceModifier::Bias: return "(" + x + " - 0.5)";
    case SourceModifier::BiasNeg: return "(0.5 - " + x + ")";
    case SourceModifier::Sign: return "(2.0 * " + x + " - 1.0)";
    case SourceModifier::SignNeg: return "(1.0 - 2.0 * " + x + ")";
    case SourceModifier::Comp: return "(1.0 - " + x + ")";
    case SourceModifier::X2: return "(2.0 * " + x + ")";
    case SourceModifier::X2Neg: return "(-2.0 * " + x + ")";
    case SourceModifier::Dz: return "(" + x + " / " + x + ".z)";
    case SourceModifier::Dw: return "(" + x + " / " + x + ".w)";
    case SourceModifier::Abs: return "abs(" + x + ")";
    case SourceModifier::AbsNeg: return "(-abs(" + x + "))";
    // Negating a boolean is done in source(), condition() and predicateMask(); a vector passes
    // through unchanged.
    case SourceModifier::Not: return x;
    }
    return x;
}

const char* shiftFactor(std::int8_t shift)
{
    constexpr const char* kFactors[] = {"0.125", "0.25", "0.5", "1.0", "2.0", "4.0", "8.0"};
    // The table starts at shift -3: shift 1 picks entry 4, "2.0", and shift -1 picks entry 2,
    // "0.5". A shift out of range scales by one.
    return shift >= -3 && shift <= 3 ? kFactors[shift + 3] : "1.0";
}

} // namespace

// Two bits per component, lowest first: 0xE4 gives .xyzw, 0x1B gives .wzyx and 0 gives .xxxx.
std::string GlslRegisters::swizzle(std::uint8_t bits)
{
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
        s += "xyzw"[bits >> (2 * i) & 0x3];
    return s;
}

// One bit per component, x lowest: 0x5 gives .xz. At least one bit must be set, as 0 would leave a
// bare dot.
std::string GlslRegisters::mask(std::uint8_t writeMask)
{
    std::string s = ".";
    for (int i = 0; i < 4; ++i)
        if (writeMask >> i & 1)
            s += "xyzw"[i];
    return s;
}

// Yields only the tail of an index expression, such as " + a0.x", for constant() to append to the
// register number.
std::string GlslRegisters::relative(const ShaderParameter& p) const
{
    if (!p.relative)
        return "";
    if (p.relative->type == RegisterType::Loop)
        return " + aL";
    return std::string(" + a0.") + "xyzw"[p.relative->component & 3];
}

std::string GlslRegisters::constant(const ShaderParameter& p, std::uint32_t offset, const char* bank,
                                    const char* local) const
{
    const std::uint32_t n = p.number + offset;
    // A constant defined in the shader takes precedence over the bank, but only for a direct read:
    // a relative index is not known until run time.
    if (!p.relative && defined_.count(key(p.type, n)))
        return numbered(local, n);
    const std::string prefix = std::string(pixel() ? "p" : "v") + bank;
    if (!p.relative)
        return prefix + "[" + std::to_string(n) + "]";
    if (p.type != RegisterType::Const)
        return ""; // only float constants are addressed relatively
    // A register computed at run time past the file reads zero, as Direct3D answers, and
    // never reads outside the uniform array.
    const std::string index = "(" + std::to_string(n) + relative(p) + ")";
    const std::string count = pixel() ? "224" : "256";
    // In a vertex shader, c5 with a0.x becomes ((5 + a0.x) >= 0 && (5 + a0.x) < 256 ? vc[(5 +
    // a0.x)] : vec4(0.0)). The outer brackets let a swizzle follow.
    return "(" + index + " >= 0 && " + index + " < " + count + " ? " + prefix + "[" + index + "] : vec4(0.0))";
}

std::string GlslRegisters::registerName(const ShaderParameter& p, std::uint32_t offset) const
{
    const std::uint32_t n = p.number + offset;
    switch (p.type) {
    case RegisterType::Temp: return numbered("r", n);
    case RegisterType::Input:
        // Pixel shaders below version 3 read their inputs from qm_color, the same name that
        // AttrOut writes, so the two must change together.
        if (pixel() && version_.major < 3)
            return "qm_color[" + std::to_string(n) + "]";
        return p.relative ? "" : numbered("v", n);
    case RegisterType::Const: return constant(p, offset, "c", "cd");
    case RegisterType::ConstInt: return constant(p, offset, "i", "ci");
    case RegisterType::ConstBool: return constant(p, offset, "b", "cb");
    // One register type serves two purposes: the texture register tN in a pixel shader, the
    // address register a0 in a vertex shader.
    case RegisterType::Address: return pixel() ? numbered("t", n) : "a0";
    case RegisterType::RastOut: return n == 0 ? "oPos" : n == 1 ? "oFog" : "oPts";
    case RegisterType::AttrOut: return "qm_color[" + std::to_string(n) + "]";
    case RegisterType::Output: return version_.major >= 3 ? numbered("o", n) : "qm_tex[" + std::to_string(n) + "]";
    case RegisterType::ColorOut: return numbered("oC", n);
    case RegisterType::DepthOut: return "oDepth";
    case RegisterType::Sampler: return numbered("s", n);
    case RegisterType::MiscType: return n == 0 ? "vPos" : "vFace";
    case RegisterType::Predicate: return "p0";
    default: return "";
    }
}

std::string GlslRegisters::source(const ShaderParameter& p, std::uint32_t offset) const
{
    const std::string name = registerName(p, offset);
    if (name.empty())
        return "";
    std::string x = name;
    // Integer registers are widened to vec4 so that the swizzle and the float arithmetic of the
    // modifiers work on them as on any other register. Booleans return early because a scalar bool
    // takes neither.
    if (p.type == RegisterType::ConstInt || (p.type == RegisterType::Address && !pixel()))
        x = "vec4(" + name + ")";
    else if (p.type == RegisterType::ConstBool)
        return p.modifier == SourceModifier::Not ? "(!" + name + ")" : name;
    else if (p.type == RegisterType::Predicate)
        return condition(p);
    return modified(p.modifier, x + swizzle(p.swizzle));
}

std::string GlslRegisters::condition(const ShaderParameter& p) const
{
    const std::string name = registerName(p);
    if (p.type == RegisterType::Predicate) {
        // Conditions read one component (the assembler writes it replicated).
        const std::string c = name + "." + "xyzw"[p.swizzle & 3];
        return p.modifier == SourceModifier::Not ? "(!" + c + ")" : c;
    }
    return p.modifier == SourceModifier::Not ? "(!" + name + ")" : name;
}

// Keeps all four components, for a per-component choice. GLSL's ! takes only a single bool, hence
// not() for the vector.
std::string GlslRegisters::predicateMask(const ShaderParameter& p) const
{
    const std::string v = registerName(p) + swizzle(p.swizzle);
    return p.modifier == SourceModifier::Not ? "not(" + v + ")" : v;
}

const char* GlslRegisters::glslType(const ShaderParameter& d) const
{
    if (d.type == RegisterType::Predicate)
        return "bvec4";
    return d.type == RegisterType::Address && !pixel() ? "ivec4" : "vec4";
}

// `value` must be a four-component expression, since the mask is applied to it as well. With a
// shift it must also bind at least as tightly as a product: "a + b" would become (a + b * 2.0).
std::string GlslRegisters::assign(const ShaderParameter& d, const std::string& value) const
{
    const std::string m = mask(d.writeMask);
    const std::string name = registerName(d);
    std::string v = value;
    if (d.shift != 0)
        v = "(" + v + " * " + shiftFactor(d.shift) + ")";
    // Clamping comes after the shift, so the scaled result is what stays within 0 to 1. For r0
    // with mask 0x3, shift 1 and saturate, a value X gives r0.xy = (clamp((X * 2.0), 0.0,
    // 1.0)).xy;
    if (d.resultModifiers & resultmod::Saturate)
        v = "clamp(" + v + ", 0.0, 1.0)";
    // a0 is an ivec4, and GLSL does not convert float to int implicitly. The constructor drops the
    // fraction, so any rounding must already be part of `value`.
    if (d.type == RegisterType::Address && !pixel())
        return name + m + " = ivec4(" + v + ")" + m + ";";
    return name + m + " = (" + v + ")" + m + ";";
}

} // namespace qm::gfx
