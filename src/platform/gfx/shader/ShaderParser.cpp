/*
 * Turns a span of shader tokens into a ShaderProgram, stopping at the first thing it refuses. One
 * cursor, position_, moves through the stream. The version token comes first because version_
 * decides which opcodes exist and how operands are delimited: by table in model 1, by an encoded
 * length from model 2. Each instruction is decoded, validated, then encoded again and compared
 * with the tokens it came from. The set of defined constants carries over between instructions, so
 * a parser serves a single stream.
 */
#include "platform/gfx/shader/ShaderParser.h"

#include <algorithm>

#include "platform/gfx/shader/OpcodeTable.h"
#include "platform/gfx/shader/ShaderEncoder.h"
#include "platform/gfx/shader/ShaderRegisterRules.h"

namespace qm::gfx {

namespace {

constexpr std::uint32_t kLastRegisterType = static_cast<std::uint32_t>(RegisterType::Predicate);
constexpr std::uint32_t kLastModifier = static_cast<std::uint32_t>(SourceModifier::Not);

// The type is split in the token: bits 28 to 30 hold its low three bits, bits 11 and 12 its upper
// two. With 2 in the first field and bit 11 set the result is 2 | 8 = 10.
std::uint32_t registerTypeBits(std::uint32_t t)
{
    return (t >> 28 & 0x7) | (t >> 8 & 0x18);
}

// Reads four bits as two's complement: 15 gives -1, 13 gives -3, and 8 gives -8, which validate
// later refuses.
std::int8_t signExtendShift(std::uint32_t bits)
{
    return static_cast<std::int8_t>(bits >= 8 ? static_cast<int>(bits) - 16 : static_cast<int>(bits));
}

std::uint32_t literalCount(std::uint16_t op)
{
    if (op == opcode::Def || op == opcode::Defi)
        return 4;
    return op == opcode::Defb ? 1 : 0;
}

} // namespace

// On failure `out` may already hold the version and the instructions accepted before the bad one.
bool ShaderParser::parse(std::span<const std::uint32_t> tokens, ShaderProgram& out, std::string& error)
{
    ShaderParser parser(tokens);
    const bool ok = parser.run(out);
    error = parser.error_;
    return ok;
}

bool ShaderParser::fail(const std::string& message)
{
    error_ = message + " at token " + std::to_string(position_);
    return false;
}

bool ShaderParser::next(std::uint32_t& value)
{
    if (position_ >= tokens_.size())
        return false;
    value = tokens_[position_++];
    return true;
}

bool ShaderParser::run(ShaderProgram& out)
{
    std::uint32_t head = 0;
    if (!next(head) || !ShaderVersion::fromToken(head, version_))
        return fail("not a shader version token");
    out.version = version_;
    out.instructions.clear();
    while (next(head)) {
        if (head == token::EndToken)
            return true;
        ShaderInstruction ins;
        // next() has already stepped past the head token, and canonical needs the index of the
        // head itself.
        const std::size_t start = position_ - 1;
        // The order matters: validate needs decoded operands, and only an instruction it accepts
        // reaches the encoder.
        if (!instruction(head, ins) || !validate(ins) || !canonical(ins, start))
            return false;
        out.instructions.push_back(std::move(ins));
    }
    return fail("missing end token");
}

bool ShaderParser::instruction(std::uint32_t head, ShaderInstruction& out)
{
    out.opcode = static_cast<std::uint16_t>(head & token::OpcodeMask);
    if (out.opcode == opcode::Comment) {
        const std::uint32_t length = head >> token::CommentLengthShift & token::CommentLengthMask;
        if (head & token::ParamBit)
            return fail("reserved bit set in a comment");
        // position_ never exceeds the stream size, so the subtraction cannot wrap.
        if (length > tokens_.size() - position_)
            return fail("comment longer than the stream");
        out.comment.assign(tokens_.begin() + static_cast<std::ptrdiff_t>(position_),
                           tokens_.begin() + static_cast<std::ptrdiff_t>(position_ + length));
        position_ += length;
        return true;
    }
    // Both parameter readers repeat this lookup and use the result without a null test, relying on
    // the check here.
    if (!findOpcode(out.opcode, version_))
        return fail("unknown opcode " + std::to_string(out.opcode));
    out.control = static_cast<std::uint8_t>(head >> token::ControlShift & token::ControlMask);
    out.coissue = (head & token::Coissue) != 0;
    if (head & token::Predicated) {
        if (version_.major < 2)
            return fail("predication below model 2");
        // An engaged but default predicate tells parametersByLength to read one after the
        // destinations.
        out.predicate = ShaderParameter{};
    }
    if (version_.major < 2)
        return parametersByTable(out);
    const std::uint32_t length = head >> token::LengthShift & token::LengthMask;
    if (length > tokens_.size() - position_)
        return fail("instruction longer than the stream");
    return parametersByLength(length, out);
}

bool ShaderParser::literal(ShaderInstruction& out)
{
    for (std::uint32_t i = 0; i < literalCount(out.opcode); ++i)
        if (!next(out.literal[i]))
            return fail("truncated definition");
    return true;
}

// Tokens come in the order declaration, destinations, predicate, literals, sources. Sources fill
// whatever is left of the length, so a surplus or missing one shows up in the final count.
bool ShaderParser::parametersByLength(std::uint32_t length, ShaderInstruction& out)
{
    const std::size_t end = position_ + length;
    const OpcodeInfo* info = findOpcode(out.opcode, version_);
    if (out.opcode == opcode::Dcl && !next(out.declaration))
        return fail("truncated declaration");
    for (std::uint32_t i = 0; i < info->destinations && position_ < end; ++i) {
        out.destinations.emplace_back();
        if (!destination(out.destinations.back()))
            return false;
    }
    if (out.predicate && position_ >= end)
        return fail("missing predicate");
    if (out.predicate && !source(*out.predicate))
        return false;
    if (!literal(out))
        return false;
    while (position_ < end) {
        out.sources.emplace_back();
        if (!source(out.sources.back()))
            return false;
    }
    // next() is bounded by the stream, not by this instruction, so reads can overrun `end`: a def
    // of length 3 still takes four literal words and lands beyond it.
    if (position_ != end)
        return fail("instruction length does not match its parameters");
    if (out.destinations.size() != info->destinations || out.sources.size() != info->sources)
        return fail(std::string("wrong parameter count for ") + info->name);
    return true;
}

// Operand counts come from the opcode table alone. There is no predicate step because
// instruction() refuses predication below model 2.
bool ShaderParser::parametersByTable(ShaderInstruction& out)
{
    const OpcodeInfo* info = findOpcode(out.opcode, version_);
    if (out.opcode == opcode::Dcl && !next(out.declaration))
        return fail("truncated declaration");
    for (std::uint32_t i = 0; i < info->destinations; ++i) {
        out.destinations.emplace_back();
        if (!destination(out.destinations.back()))
            return false;
    }
    if (!literal(out))
        return false;
    for (std::uint32_t i = 0; i < info->sources; ++i) {
        out.sources.emplace_back();
        if (!source(out.sources.back()))
            return false;
    }
    return true;
}

// Requiring ParamBit is what catches a missing operand in model 1, where no length marks the end
// of an instruction.
bool ShaderParser::parameterToken(std::uint32_t& t, ShaderParameter& out, const char* what)
{
    if (!next(t) || !(t & token::ParamBit))
        return fail(std::string("missing ") + what);
    const std::uint32_t type = registerTypeBits(t);
    // Five bits can hold values beyond the last enumerator, so the range is tested before the
    // cast.
    if (type > kLastRegisterType)
        return fail("unknown register type");
    out.type = static_cast<RegisterType>(type);
    out.number = t & token::RegisterNumberMask;
    return true;
}

// Bits 16 to 19 are the write mask, 20 to 23 the result modifiers, 24 to 27 the signed shift. They
// are stored as read; validate narrows them.
bool ShaderParser::destination(ShaderParameter& out)
{
    std::uint32_t t = 0;
    if (!parameterToken(t, out, "destination parameter"))
        return false;
    out.writeMask = static_cast<std::uint8_t>(t >> 16 & 0xF);
    out.resultModifiers = static_cast<std::uint8_t>(t >> 20 & 0xF);
    out.shift = signExtendShift(t >> 24 & 0xF);
    return (t & token::Relative) ? relativeToken(out) : true;
}

bool ShaderParser::source(ShaderParameter& out)
{
    std::uint32_t t = 0;
    if (!parameterToken(t, out, "source parameter"))
        return false;
    const std::uint32_t modifier = t >> 24 & 0xF;
    if (modifier > kLastModifier)
        return fail("unknown source modifier");
    out.swizzle = static_cast<std::uint8_t>(t >> 16 & 0xFF);
    out.modifier = static_cast<SourceModifier>(modifier);
    return (t & token::Relative) ? relativeToken(out) : true;
}

// Consumes an extra token only from model 2 on. Just its type, number and two component bits are
// kept, so other bits set in it are left for canonical to notice.
bool ShaderParser::relativeToken(ShaderParameter& out)
{
    if (version_.major < 2) {
        out.relative = RelativeAddress{RegisterType::Address, 0, 0}; // model 1 always uses a0.x
        return true;
    }
    std::uint32_t t = 0;
    ShaderParameter address;
    if (!parameterToken(t, address, "relative address"))
        return false;
    out.relative = RelativeAddress{address.type, address.number, static_cast<std::uint8_t>(t >> 16 & 0x3)};
    return true;
}

} // namespace qm::gfx

namespace qm::gfx {

namespace {

constexpr std::uint32_t kUsageMask = 0x1F;
constexpr std::uint32_t kUsageIndexMask = 0xF << 16;
constexpr std::uint32_t kSamplerTypeMask = 0xFu << 27;
constexpr std::uint32_t kLastUsage = 13;

// Comparisons need a control of 1 to 6, tex takes 0 to 2 from version 1.4, and the rest must leave
// the field zero.
bool takesControl(const ShaderInstruction& ins, const ShaderVersion& v)
{
    if (ins.opcode == opcode::Ifc || ins.opcode == opcode::Breakc || ins.opcode == opcode::Setp)
        return ins.control >= 1 && ins.control <= 6;
    if (ins.opcode == opcode::Tex && v.atLeast(1, 4))
        return ins.control <= 2;
    return ins.control == 0;
}

} // namespace

// Reads the first destination, so validate calls it only after the operand counts and register
// types have passed.
bool ShaderParser::validDeclaration(const ShaderInstruction& ins) const
{
    const std::uint32_t d = ins.declaration;
    if (!(d & token::ParamBit) || (d & ~(token::ParamBit | kUsageMask | kUsageIndexMask | kSamplerTypeMask)))
        return false;
    const RegisterType target = ins.destinations[0].type;
    const std::uint32_t samplerType = d >> 27 & 0xF;
    if (target == RegisterType::Sampler)
        return (d & (kUsageMask | kUsageIndexMask)) == 0 && samplerType >= 2 && samplerType <= 4;
    if (samplerType != 0)
        return false;
    // Where usages do not apply, both fields must be zero: a model 2 pixel shader input with usage
    // 5 is refused. A vertex shader input passes with usage 13 and fails with 14.
    const bool usages = (version_.type == ShaderType::Vertex || version_.major >= 3) && target != RegisterType::MiscType;
    return usages ? (d & kUsageMask) <= kLastUsage : (d & (kUsageMask | kUsageIndexMask)) == 0;
}

// Counts are compared before anything indexes the operands, and the defined-once check comes last
// because it changes defined_.
bool ShaderParser::validate(const ShaderInstruction& ins)
{
    if (ins.opcode == opcode::Comment)
        return true;
    const OpcodeInfo* info = findOpcode(ins.opcode, version_);
    if (ins.destinations.size() != info->destinations || ins.sources.size() != info->sources)
        return fail(std::string("wrong parameter count for ") + info->name);
    if (!takesControl(ins, version_))
        return fail(std::string("unknown variant of ") + info->name);
    // The four-bit fields could hold shifts from -8 to 7 and modifiers up to 15, so both are
    // narrowed here.
    for (const ShaderParameter& d : ins.destinations)
        if (d.writeMask == 0 || d.resultModifiers > 7 || d.shift < -3 || d.shift > 3)
            return fail("bad destination modifiers");
    if (const std::string wrong = ShaderRegisterRules(version_).check(ins); !wrong.empty())
        return fail(wrong + " in " + info->name);
    if (ins.opcode == opcode::Dcl && !validDeclaration(ins))
        return fail("bad declaration");
    if (ins.opcode == opcode::Defb && ins.literal[0] > 1)
        return fail("a boolean definition is 0 or 1");
    const bool definition = ins.opcode == opcode::Def || ins.opcode == opcode::Defi || ins.opcode == opcode::Defb;
    // Both arms yield a temporary copy, which the const reference keeps alive to the end of the
    // function.
    const ShaderParameter& d = ins.destinations.empty() ? ShaderParameter{} : ins.destinations[0];
    // The type sits above the low 16 bits, so float and integer constants of the same number get
    // different keys. The register check has already kept the number well below 65536.
    if (definition && !defined_.insert(static_cast<std::uint32_t>(d.type) << 16 | d.number).second)
        return fail("register defined twice");
    return true;
}

// Decoding drops bits that have no field in ShaderInstruction; encoding again and comparing brings
// them to light.
bool ShaderParser::canonical(const ShaderInstruction& ins, std::size_t start)
{
    if (ins.opcode == opcode::Comment)
        return true;
    std::vector<std::uint32_t> encoded;
    ShaderEncoder::instruction(version_, ins, encoded);
    const auto read = tokens_.subspan(start, position_ - start);
    // The four-iterator form also compares lengths, so an encoding shorter or longer than what was
    // read fails.
    if (!std::equal(encoded.begin(), encoded.end(), read.begin(), read.end()))
        return fail("reserved bits set or a parameter encoded unusually");
    return true;
}

} // namespace qm::gfx
