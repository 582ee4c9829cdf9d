/*
 * Holds the numbers from which Direct3D 9 shader programs are built: versions, register types,
 * source modifiers, opcodes and the bit fields of tokens. The enumerators and constants carry the
 * encoded values themselves, so changing one changes which programs can be read.
 */
#pragma once

#include <cstdint>
#include <string>

namespace qm::gfx {

enum class ShaderType : std::uint8_t { Vertex, Pixel };

struct ShaderVersion {
    ShaderType type = ShaderType::Vertex;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;

    std::uint32_t token() const;
    // "vs_2_0", "ps_1_4"
    std::string name() const;
    // The major version decides first, so 3.0 is at least 2.1. The shader type isn't compared.
    bool atLeast(std::uint32_t maj, std::uint32_t min) const { return major > maj || (major == maj && minor >= min); }
    // False for tokens that are not a shader version of models 1.0 to 3.0.
    static bool fromToken(std::uint32_t token, ShaderVersion& out);
};

// parseRegister runs through the values from 0 to Predicate, so a new type has to lie in that
// range or move its end.
enum class RegisterType : std::uint8_t {
    Temp = 0,
    Input = 1,
    Const = 2,
    Address = 3, // also the texture registers of pixel shaders
    RastOut = 4,
    AttrOut = 5,
    Output = 6,  // texture coordinate outputs below model 3
    ConstInt = 7,
    ColorOut = 8,
    DepthOut = 9,
    Sampler = 10,
    Const2 = 11,
    Const3 = 12,
    Const4 = 13,
    ConstBool = 14,
    Loop = 15,
    TempFloat16 = 16,
    MiscType = 17,
    Label = 18,
    Predicate = 19,
};

// The values are also positions in the modifier text table of shadersyntax.
enum class SourceModifier : std::uint8_t {
    None = 0, Neg = 1, Bias = 2, BiasNeg = 3, Sign = 4, SignNeg = 5, Comp = 6, X2 = 7, X2Neg = 8,
    Dz = 9, Dw = 10, Abs = 11, AbsNeg = 12, Not = 13,
};

namespace resultmod {
// Single bits, so that one result can carry several of them.
constexpr std::uint8_t Saturate = 1;
constexpr std::uint8_t PartialPrecision = 2;
constexpr std::uint8_t Centroid = 4;
} // namespace resultmod

namespace opcode {
constexpr std::uint16_t Nop = 0;
constexpr std::uint16_t Mov = 1;
constexpr std::uint16_t Dcl = 31;
constexpr std::uint16_t Sincos = 37;
constexpr std::uint16_t Ifc = 41;
constexpr std::uint16_t Breakc = 45;
constexpr std::uint16_t Defb = 47;
constexpr std::uint16_t Defi = 48;
constexpr std::uint16_t TexCoord = 64;
constexpr std::uint16_t Tex = 66;
constexpr std::uint16_t Def = 81;
constexpr std::uint16_t Setp = 94;
constexpr std::uint16_t Phase = 0xFFFD;
constexpr std::uint16_t Comment = 0xFFFE;
constexpr std::uint16_t End = 0xFFFF;
} // namespace opcode

// Bits of instruction and parameter tokens.
namespace token {
// Example: 0x02000001 has opcode 1 (Mov) and length 2 from bits 24 to 27.
constexpr std::uint32_t OpcodeMask = 0xFFFF;
constexpr std::uint32_t ControlShift = 16;
constexpr std::uint32_t ControlMask = 0xFF;
constexpr std::uint32_t LengthShift = 24;
constexpr std::uint32_t LengthMask = 0xF;
constexpr std::uint32_t Predicated = 1u << 28;
constexpr std::uint32_t Coissue = 1u << 30;
constexpr std::uint32_t ParamBit = 1u << 31;
constexpr std::uint32_t RegisterNumberMask = 0x7FF;
constexpr std::uint32_t Relative = 1u << 13;
// A comment's length covers bits 16 to 30 and so overlaps the control, length and flag fields;
// test the opcode before choosing how to read them.
constexpr std::uint32_t CommentLengthShift = 16;
constexpr std::uint32_t CommentLengthMask = 0x7FFF;
constexpr std::uint32_t EndToken = 0x0000FFFF;
// Binary 11 10 01 00: from the lowest pair up, x, y, z, w each select themselves.
constexpr std::uint32_t IdentitySwizzle = 0xE4;
} // namespace token

} // namespace qm::gfx
