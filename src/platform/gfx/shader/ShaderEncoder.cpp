/*
 * Serializes a shader program into its token stream: the version token, the instructions in order,
 * and the end token. Each instruction collects its parameter words in a separate body first,
 * because its head token may have to state their number. Parameter words combine the register bits
 * shared by all operands with the bits specific to a destination or a source.
 */
#include "platform/gfx/shader/ShaderEncoder.h"

namespace qm::gfx {

namespace {

// The write mask goes to bits 16 to 19, the result modifiers to 20 to 23 and the shift to 24 to
// 27. A shift of -1 is stored as its low four bits, 15.
std::uint32_t destinationBits(const ShaderParameter& p)
{
    return static_cast<std::uint32_t>(p.writeMask & 0xF) << 16 | static_cast<std::uint32_t>(p.resultModifiers & 0xF) << 20
        | (static_cast<std::uint32_t>(p.shift) & 0xF) << 24;
}

std::uint32_t sourceBits(const ShaderParameter& p)
{
    return static_cast<std::uint32_t>(p.swizzle) << 16 | static_cast<std::uint32_t>(p.modifier) << 24;
}

std::uint32_t literalCount(std::uint16_t op)
{
    if (op == opcode::Def || op == opcode::Defi)
        return 4;
    return op == opcode::Defb ? 1 : 0;
}

} // namespace

// The five-bit type is split: its low three bits go to 28 to 30 and its upper two to 11 and 12.
// Type 10 gives 2 << 28 and 8 << 8, together 0x20000800.
std::uint32_t registerBits(RegisterType type, std::uint32_t number)
{
    const auto t = static_cast<std::uint32_t>(type);
    return token::ParamBit | (number & token::RegisterNumberMask) | (t & 0x7) << 28 | (t & 0x18) << 8;
}

std::vector<std::uint32_t> ShaderEncoder::encode(const ShaderProgram& program)
{
    std::vector<std::uint32_t> out{program.version.token()};
    for (const ShaderInstruction& ins : program.instructions)
        instruction(program.version, ins, out);
    out.push_back(token::EndToken);
    return out;
}

void ShaderEncoder::instruction(const ShaderVersion& version, const ShaderInstruction& ins, std::vector<std::uint32_t>& out)
{
    if (ins.opcode == opcode::Comment) {
        // The length counts payload words without this head token. Comments return early since the
        // fields below do not apply to them.
        out.push_back(opcode::Comment | static_cast<std::uint32_t>(ins.comment.size()) << token::CommentLengthShift);
        out.insert(out.end(), ins.comment.begin(), ins.comment.end());
        return;
    }
    std::vector<std::uint32_t> body;
    // The order of the body is fixed by the format: declaration, destination, predicate, literals,
    // sources. The predicate therefore follows the destination here, although the assembly text
    // puts it first.
    if (ins.opcode == opcode::Dcl)
        body.push_back(ins.declaration);
    for (const ShaderParameter& d : ins.destinations)
        parameter(version, destinationBits(d), d, body);
    if (ins.predicate)
        parameter(version, sourceBits(*ins.predicate), *ins.predicate, body);
    body.insert(body.end(), ins.literal.begin(), ins.literal.begin() + literalCount(ins.opcode));
    for (const ShaderParameter& s : ins.sources)
        parameter(version, sourceBits(s), s, body);
    std::uint32_t head = ins.opcode | static_cast<std::uint32_t>(ins.control) << token::ControlShift;
    // From model 2 on the head states how many words follow it: 2 for a plain mov, 3 if its source
    // is indexed relatively. Model 1 tokens carry no length.
    if (version.major >= 2)
        head |= static_cast<std::uint32_t>(body.size()) << token::LengthShift;
    if (ins.predicate)
        head |= token::Predicated;
    if (ins.coissue)
        head |= token::Coissue;
    out.push_back(head);
    out.insert(out.end(), body.begin(), body.end());
}

void ShaderEncoder::parameter(const ShaderVersion& version, std::uint32_t bits, const ShaderParameter& p,
                              std::vector<std::uint32_t>& out)
{
    std::uint32_t t = registerBits(p.type, p.number) | bits;
    if (p.relative)
        t |= token::Relative;
    out.push_back(t);
    // Model 1 marks relative addressing by the flag alone; later models add a word naming the
    // index register. Its component is repeated in all four swizzle slots, so component 1 gives
    // 0x55.
    if (p.relative && version.major >= 2) {
        const std::uint32_t c = p.relative->component & 0x3;
        out.push_back(registerBits(p.relative->type, p.relative->number) | (c | c << 2 | c << 4 | c << 6) << 16);
    }
}

} // namespace qm::gfx
