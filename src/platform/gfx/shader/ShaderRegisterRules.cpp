/*
 * Decides whether an instruction's operands suit the stage and model of one shader version. The
 * check runs from the stage of the opcode through matrix write masks, destinations and sources to
 * the predicate, and returns the first fault as text. Each destination and source passes three
 * tests in turn: its number against the model's register count, its type against the opcode, and
 * its relative addressing. Nothing is remembered between instructions; the version is the only
 * state.
 */
#include "platform/gfx/shader/ShaderRegisterRules.h"

namespace qm::gfx {

namespace {

using R = RegisterType;

// Unscoped, so these compare directly with an instruction's opcode; register types of the same
// name, such as Loop and Label, are reached through R.
enum Op : std::uint16_t {
    Mova = 46, Call = 25, Callnz = 26, Loop = 27, Label = 30, Dcl = 31, Rep = 38, If = 40, Ifc = 41, Breakc = 45,
    Defb = 47, Defi = 48, TexCoord = 64, TexKill = 65, Tex = 66, TexM3x3Spec = 76, Def = 81, TexDepth = 87, Bem = 89,
    TexLdd = 93, Setp = 94, TexLdl = 95, Breakp = 96,
};

// Matrix instructions read this many consecutive registers from their second source.
std::uint32_t matrixRows(std::uint16_t opcode)
{
    switch (opcode) {
    case 20: case 22: return 4; // m4x4, m3x4
    case 21: case 23: return 3; // m4x3, m3x3
    case 24: return 2;          // m3x2
    default: return 1;
    }
}

// TexKill and TexDepth count as texture opcodes too, but destinationAllowed settles their
// destinations before asking here.
bool textureOpcode(std::uint16_t op)
{
    return (op >= TexCoord && op <= TexM3x3Spec + 1) || op == 82 || op == 83 || op == 84 || op == 85 || op == 86
        || op == TexDepth || op == TexLdd || op == TexLdl;
}

// Instructions of one stage only: the pixel ones read textures, compare per component or take
// screen-space derivatives; the vertex ones load the address register or light.
bool pixelOnly(std::uint16_t op)
{
    // TexLdl is left out, so both stages may use it.
    return (textureOpcode(op) && op != TexLdl) || op == 80 || op == 88 || op == Bem || op == 90 || op == 91 || op == 92;
}

// Flow control, declarations and definitions are never predicated; breakp and callnz take
// the predicate as a source instead.
bool predicable(std::uint16_t op)
{
    // The second range ends with breakc at 45, so mova at 46 can be predicated.
    const bool flow = (op >= Call && op <= Label) || (op >= Rep && op <= Breakc) || op == Breakp;
    return !flow && op != Dcl && op != Def && op != Defi && op != Defb && op != 0 && op != 0xFFFD;
}

bool vertexOnly(std::uint16_t op)
{
    return op == Mova || op == 16 || op == 17; // mova, lit, dst
}

} // namespace

// This is a count, so valid numbers run from 0 to one less. Types the model lacks give 0, which
// fails the range check whatever the number; the type rules below can therefore name such types
// without testing the model.
std::uint32_t ShaderRegisterRules::limit(RegisterType type) const
{
    const bool vs = !pixel();
    const std::uint32_t m = v_.major;
    const bool ps1 = !vs && m == 1;
    const bool ps14 = ps1 && v_.minor == 4;
    switch (type) {
    case R::Temp: // model 2.x (minor 1) has the 32 of model 3
        if (ps1)
            return ps14 ? 6 : 2;
        return m >= 3 || (m == 2 && v_.minor == 1) ? 32 : 12;
    case R::Input: return vs ? 16 : (m >= 3 ? 10 : 2);
    case R::Const: return vs ? 256 : (ps1 ? 8 : (m >= 3 ? 224 : 32));
    // One register type serves two purposes: a0 in vertex shaders and texture registers in pixel
    // shaders.
    case R::Address: return vs ? 1 : (ps1 ? (ps14 ? 6 : 4) : (m == 2 ? 8 : 0));
    case R::RastOut: return vs && m < 3 ? 3 : 0;
    case R::AttrOut: return vs && m < 3 ? 2 : 0;
    case R::Output: return vs ? (m >= 3 ? 12 : 8) : 0;
    case R::ConstInt:
    case R::ConstBool: return m >= 2 ? 16 : 0;
    case R::ColorOut: return !vs && m >= 2 ? 4 : 0;
    case R::DepthOut: return !vs && m >= 2 ? 1 : 0;
    case R::Sampler: return vs ? (m >= 3 ? 4 : 0) : (m >= 2 ? 16 : 0);
    case R::Loop: return m >= 2 ? 1 : 0;
    case R::MiscType: return !vs && m >= 3 ? 2 : 0;
    case R::Label: return m >= 2 ? 2048 : 0;
    case R::Predicate: return m >= 3 || (m == 2 && v_.minor == 1) ? 1 : 0;
    default: return 0; // Const2..4 and half registers are never written by compilers
    }
}

bool ShaderRegisterRules::inRange(const ShaderParameter& p, std::uint32_t span) const
{
    // The sum is taken in 64 bits so that it cannot wrap. A four-row matrix at c252 in a vertex
    // shader gives 256 and fits; at c253 it gives 257 and fails.
    return std::uint64_t{p.number} + span <= limit(p.type);
}

// Vertex shaders address constants (a0 or aL), model 3 inputs and outputs by aL; model 3
// pixel shaders address inputs and constants by aL; nothing else is addressed relatively.
bool ShaderRegisterRules::relativeAllowed(const ShaderParameter& p, bool destination) const
{
    if (!p.relative)
        return true;
    const RelativeAddress& r = *p.relative;
    // The limit test rules aL out in model 1, which has no loop register.
    const bool byLoop = r.type == R::Loop && r.number == 0 && r.component == 0 && limit(R::Loop) > 0;
    // Model 1 can use only the x component of a0, later models any of the four.
    const bool byAddress = !pixel() && r.type == R::Address && r.number == 0 && (v_.major >= 2 || r.component == 0);
    if (pixel())
        return v_.major >= 3 && !destination && (p.type == R::Input || p.type == R::Const) && byLoop;
    if (destination)
        return v_.major >= 3 && p.type == R::Output && byLoop;
    if (p.type == R::Const)
        return byAddress || byLoop;
    return v_.major >= 3 && p.type == R::Input && byLoop;
}

// Pixel shaders of model 1 declare nothing. Those of model 2 declare texture registers as Address,
// and those of model 3 may declare MiscType.
bool ShaderRegisterRules::declarationAllowed(RegisterType type) const
{
    if (!pixel())
        return type == R::Input || (v_.major >= 3 && (type == R::Output || type == R::Sampler));
    if (v_.major < 2)
        return false;
    return type == R::Input || type == R::Sampler || (v_.major == 2 && type == R::Address)
        || (v_.major >= 3 && type == R::MiscType);
}

bool ShaderRegisterRules::destinationAllowed(const ShaderInstruction& ins, RegisterType type) const
{
    const std::uint16_t op = ins.opcode;
    const bool ps1 = pixel() && v_.major == 1;
    const bool ps14 = ps1 && v_.minor == 4;
    // Opcodes with register types of their own are settled here; the others go on to the texture
    // and per-stage rules.
    switch (op) {
    case Dcl: return declarationAllowed(type);
    case Def: return type == R::Const;
    case Defi: return type == R::ConstInt;
    case Defb: return type == R::ConstBool;
    case Mova: return !pixel() && type == R::Address;
    case Setp: return type == R::Predicate;
    case TexKill: return type == R::Temp || (v_.major < 3 && type == R::Address);
    // The index is valid because check calls this only while looping over the destinations.
    case TexDepth: return ps14 && type == R::Temp && ins.destinations[0].number == 5;
    default: break;
    }
    // Pixel shaders up to version 1.3 put texture results in texture registers; from 1.4 on they
    // go to temporaries.
    if (textureOpcode(op))
        return ps1 && !ps14 ? type == R::Address : type == R::Temp;
    if (!pixel())
        return type == R::Temp || type == R::RastOut || type == R::AttrOut || type == R::Output
            || (v_.major == 1 && type == R::Address && op == 1); // vs_1_1 loads a0 with mov
    if (ps1)
        return type == R::Temp || (!ps14 && type == R::Address);
    return type == R::Temp || type == R::ColorOut || type == R::DepthOut;
}

bool ShaderRegisterRules::arithmeticSource(RegisterType type) const
{
    if (!pixel())
        return type == R::Temp || type == R::Input || type == R::Const;
    if (v_.major == 1)
        return type == R::Temp || type == R::Input || type == R::Const || (v_.minor < 4 && type == R::Address);
    // Among pixel shaders past model 1, Address exists only in model 2 and MiscType only in model
    // 3; limit tells them apart, so both are listed.
    return type == R::Temp || type == R::Input || type == R::Const || type == R::Address || type == R::MiscType;
}

// The index matters where operands play different parts: loop takes aL and then an integer
// constant, callnz a label and then its condition.
bool ShaderRegisterRules::sourceAllowed(const ShaderInstruction& ins, std::size_t index, RegisterType type) const
{
    const std::uint16_t op = ins.opcode;
    const bool ps1 = pixel() && v_.major == 1;
    switch (op) {
    case If: return type == R::ConstBool || type == R::Predicate;
    case Rep: return type == R::ConstInt;
    case Loop: return index == 0 ? type == R::Loop : type == R::ConstInt;
    case Call: case Label: return type == R::Label;
    case Callnz: return index == 0 ? type == R::Label : (type == R::ConstBool || type == R::Predicate);
    case Breakp: return type == R::Predicate;
    case Ifc: case Breakc: case Setp: return arithmeticSource(type);
    default: break;
    }
    if (ps1 && v_.minor == 4 && (op == Tex || op == TexCoord))
        return op == Tex ? type == R::Address || type == R::Temp : type == R::Address; // texld, texcrd
    if (ps1 && op == TexM3x3Spec && index == 1)
        return type == R::Const;
    if (ps1 && textureOpcode(op))
        return type == R::Address;
    if (!textureOpcode(op))
        return arithmeticSource(type);
    // texld, texldl and texldd of models 2 and 3: coordinates, a sampler, gradients.
    if (index == 1)
        return type == R::Sampler;
    // Pixel shader coordinates come from a temporary or an interpolated register, which is Address
    // in model 2 and Input in model 3.
    if (index == 0 && pixel())
        return type == R::Temp || type == (v_.major >= 3 ? R::Input : R::Address);
    // What is left is vertex shader coordinates and the gradients of texldd.
    return arithmeticSource(type);
}

// Range is tested before type, so a register type the model lacks is reported as out of range.
std::string ShaderRegisterRules::check(const ShaderInstruction& ins) const
{
    if (pixel() ? vertexOnly(ins.opcode) : pixelOnly(ins.opcode))
        return "an instruction of the other stage";
    const std::uint32_t rows = matrixRows(ins.opcode);
    // Matrices of two or three rows write exactly those components (.xy, .xyz).
    const bool partialMatrix = rows == 2 || rows == 3;
    // For three rows (1u << 3) - 1 is 7, the mask .xyz. Four-row matrices are not held to a mask
    // here.
    if (partialMatrix && !ins.destinations.empty() && ins.destinations[0].writeMask != (1u << rows) - 1)
        return "a matrix writes the components of its rows";
    for (const ShaderParameter& d : ins.destinations) {
        if (!inRange(d, 1))
            return "register out of range";
        if (!destinationAllowed(ins, d.type))
            return "register type not allowed as a destination";
        if (!relativeAllowed(d, true))
            return "relative addressing not allowed";
    }
    for (std::size_t i = 0; i < ins.sources.size(); ++i) {
        const ShaderParameter& s = ins.sources[i];
        // Only the second source of a matrix spans several registers: m3x3 with c10 there reads
        // c10 to c12.
        if (!inRange(s, i == 1 ? rows : 1))
            return "register out of range";
        if (!sourceAllowed(ins, i, s.type))
            return "register type not allowed as a source";
        if (!relativeAllowed(s, false))
            return "relative addressing not allowed";
    }
    // The predicate limit is 1 at most, so p0 is the only register that passes.
    if (ins.predicate && (ins.predicate->type != R::Predicate || !inRange(*ins.predicate, 1)))
        return "bad predicate";
    if (ins.predicate && !predicable(ins.opcode))
        return "an instruction that is never predicated";
    return {};
}

} // namespace qm::gfx
