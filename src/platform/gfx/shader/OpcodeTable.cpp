/*
 * Maps opcode numbers and assembly names to an instruction's name and parameter counts for a given
 * shader version. Lookup by number tries the version-dependent entries first and then the general
 * table; lookup by name goes through the lookup by number, so both directions agree on what a
 * version calls an instruction. Results point into constant static tables, so callers neither free
 * them nor need to copy them. A second small table translates comparison codes to suffixes and
 * back.
 */
#include "platform/gfx/shader/OpcodeTable.h"

#include <algorithm>
#include <iterator>

namespace qm::gfx {

namespace {

// Columns are opcode, name, destinations and sources. The search compares numbers, so gaps such as
// 49 to 63 are harmless and a missing number yields null.
constexpr OpcodeInfo kOpcodes[] = {
    {0, "nop", 0, 0}, {1, "mov", 1, 1}, {2, "add", 1, 2}, {3, "sub", 1, 2}, {4, "mad", 1, 3},
    {5, "mul", 1, 2}, {6, "rcp", 1, 1}, {7, "rsq", 1, 1}, {8, "dp3", 1, 2}, {9, "dp4", 1, 2},
    {10, "min", 1, 2}, {11, "max", 1, 2}, {12, "slt", 1, 2}, {13, "sge", 1, 2}, {14, "exp", 1, 1},
    {15, "log", 1, 1}, {16, "lit", 1, 1}, {17, "dst", 1, 2}, {18, "lrp", 1, 3}, {19, "frc", 1, 1},
    {20, "m4x4", 1, 2}, {21, "m4x3", 1, 2}, {22, "m3x4", 1, 2}, {23, "m3x3", 1, 2}, {24, "m3x2", 1, 2},
    {25, "call", 0, 1}, {26, "callnz", 0, 2}, {27, "loop", 0, 2}, {28, "ret", 0, 0}, {29, "endloop", 0, 0},
    {30, "label", 0, 1}, {31, "dcl", 1, 0}, {32, "pow", 1, 2}, {33, "crs", 1, 2}, {34, "sgn", 1, 3},
    {35, "abs", 1, 1}, {36, "nrm", 1, 1}, {37, "sincos", 1, 3}, {38, "rep", 0, 1}, {39, "endrep", 0, 0},
    {40, "if", 0, 1}, {41, "ifc", 0, 2}, {42, "else", 0, 0}, {43, "endif", 0, 0}, {44, "break", 0, 0},
    {45, "breakc", 0, 2}, {46, "mova", 1, 1}, {47, "defb", 1, 0}, {48, "defi", 1, 0},
    {64, "texcoord", 1, 0}, {65, "texkill", 1, 0}, {66, "tex", 1, 0}, {67, "texbem", 1, 1},
    {68, "texbeml", 1, 1}, {69, "texreg2ar", 1, 1}, {70, "texreg2gb", 1, 1}, {71, "texm3x2pad", 1, 1},
    {72, "texm3x2tex", 1, 1}, {73, "texm3x3pad", 1, 1}, {74, "texm3x3tex", 1, 1},
    {76, "texm3x3spec", 1, 2}, {77, "texm3x3vspec", 1, 1}, {78, "expp", 1, 1}, {79, "logp", 1, 1},
    {80, "cnd", 1, 3}, {81, "def", 1, 0}, {82, "texreg2rgb", 1, 1}, {83, "texdp3tex", 1, 1},
    {84, "texm3x2depth", 1, 1}, {85, "texdp3", 1, 1}, {86, "texm3x3", 1, 1}, {87, "texdepth", 1, 0},
    {88, "cmp", 1, 3}, {89, "bem", 1, 2}, {90, "dp2add", 1, 3}, {91, "dsx", 1, 1}, {92, "dsy", 1, 1},
    {93, "texldd", 1, 4}, {94, "setp", 1, 2}, {95, "texldl", 1, 2}, {96, "breakp", 0, 1},
    {0xFFFD, "phase", 0, 0},
};

// The instructions whose name or parameters depend on the shader model.
constexpr OpcodeInfo kTexCoord14 = {64, "texcrd", 1, 1};
// Same name and opcode as the entry below, but with one source instead of two, so the version
// decides how many parameters follow.
constexpr OpcodeInfo kTex14 = {66, "texld", 1, 1};
constexpr OpcodeInfo kTex20 = {66, "texld", 1, 2};
constexpr OpcodeInfo kSincos30 = {37, "sincos", 1, 1};

const OpcodeInfo* plainOpcode(std::uint16_t opcode)
{
    auto it = std::find_if(std::begin(kOpcodes), std::end(kOpcodes),
                           [opcode](const OpcodeInfo& o) { return o.opcode == opcode; });
    return it == std::end(kOpcodes) ? nullptr : &*it;
}

// The index is the comparison code; slot 0 is a placeholder for no comparison.
constexpr const char* kComparisons[] = {"", "gt", "eq", "ge", "lt", "ne", "le"};

} // namespace

// The special cases must come before plainOpcode, which would return the general entry: opcode 66
// is "tex" in pixel shader 1.1 but "texld" from 1.4 on.
const OpcodeInfo* findOpcode(std::uint16_t opcode, const ShaderVersion& version)
{
    const bool pixel = version.type == ShaderType::Pixel;
    if (pixel && opcode == opcode::TexCoord && version.major == 1 && version.minor == 4)
        return &kTexCoord14;
    if (pixel && opcode == opcode::Tex && version.major == 1 && version.minor == 4)
        return &kTex14;
    if (pixel && opcode == opcode::Tex && version.major >= 2)
        return &kTex20;
    // Unlike the texture cases this holds for vertex shaders too; from model 3 on sincos takes one
    // source, not three.
    if (opcode == opcode::Sincos && version.major >= 3)
        return &kSincos30;
    return plainOpcode(opcode);
}

const OpcodeInfo* findOpcode(std::string_view name, const ShaderVersion& version)
{
    // Each number is resolved for the version before names are compared. In pixel shader 2.0
    // "texld" is therefore found through the row named "tex", while "tex" itself finds nothing.
    for (const OpcodeInfo& o : kOpcodes) {
        const OpcodeInfo* versioned = findOpcode(o.opcode, version);
        if (versioned && name == versioned->name)
            return versioned;
    }
    return nullptr;
}

// Codes past the table, such as 7, give an empty text rather than null, so the result can be
// appended directly.
const char* comparisonName(std::uint32_t control)
{
    return control < std::size(kComparisons) ? kComparisons[control] : "";
}

std::uint32_t comparisonFromName(std::string_view name)
{
    // Starts at 1 so that 0 is left to mean an unknown name.
    for (std::uint32_t i = 1; i < std::size(kComparisons); ++i)
        if (name == kComparisons[i])
            return i;
    return 0;
}

} // namespace qm::gfx
