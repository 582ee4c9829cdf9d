/*
 * Turns a shader program into assembly text that can be assembled back into the same tokens. The
 * public functions parse if needed, write the version name, and then emit each instruction through
 * line or, for comments, through comment. line joins the prefix, the decorated name and the
 * parameters, whose spelling comes from the shared syntax helpers and depends on the version held
 * by the object. A constant table gets readable directives only after a trial rebuild has matched
 * the original words; otherwise its raw words are kept.
 */
#include "platform/gfx/shader/ShaderDisassembler.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/gfx/shader/ConstantTableData.h"
#include "platform/gfx/shader/OpcodeTable.h"
#include "platform/gfx/shader/ShaderParser.h"
#include "platform/gfx/shader/ShaderSyntax.h"

namespace qm::gfx {

using namespace shadersyntax;

namespace {

// Bit positions inside the declaration word of a dcl instruction.
constexpr std::uint32_t kSamplerTypeShift = 27;
constexpr std::uint32_t kUsageIndexShift = 16;

std::string hexText(std::uint32_t word)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", word);
    return buf;
}

// The shortest text that reads back as the same float; NaNs keep their payload as a raw word.
std::string floatText(std::uint32_t bits)
{
    // Different NaN bit patterns would share one decimal text, so only the raw word keeps them
    // apart.
    if (std::isnan(std::bit_cast<float>(bits)))
        return hexText(bits);
    char buf[32];
    // Without a precision argument to_chars gives the shortest form that reads back exactly:
    // 0x3F800000 becomes "1".
    auto res = std::to_chars(buf, buf + sizeof buf, std::bit_cast<float>(bits));
    return std::string(buf, res.ptr);
}

// Text that a line of the assembler keeps whole: printable, no "//", and for names no blanks.
bool plainText(const std::string& text, bool name)
{
    if (text.find("//") != std::string::npos || (name && (text.empty() || text.find_first_of(" \t") != std::string::npos)))
        return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and fail
    // the test against 0x20.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; });
}

// The table is written as directives only when reading them back gives this very comment.
bool tableAsText(const ConstantTableData& table, const ShaderVersion& version, std::span<const std::uint32_t> payload)
{
    if (!plainText(table.creator, false))
        return false;
    // Only the creator and the constants are copied; the version and target come from the shader
    // itself and the flags stay 0. A table that differs in any of these, or in its byte layout,
    // fails the comparison at the end.
    ConstantTableData rewritten;
    rewritten.creator = table.creator;
    rewritten.version = version.token();
    rewritten.target = version.name();
    for (const ConstantInfo& c : table.constants) {
        std::string error;
        // The name is checked before it is put into text, since a blank inside it would split the
        // directive. Reading the text back then shows whether every field survives.
        const std::optional<ConstantInfo> back = plainText(c.name, true) ? parseConstant(constantText(c), error) : std::nullopt;
        if (!back || !(*back == c))
            return false;
        rewritten.constants.push_back(*back);
    }
    const std::vector<std::uint32_t> words = rewritten.comment();
    // Compares the lengths as well as the words, so extra data behind the table also rules the
    // directives out.
    return std::equal(words.begin(), words.end(), payload.begin(), payload.end());
}

} // namespace

std::string ShaderDisassembler::disassemble(const ShaderProgram& program)
{
    const ShaderDisassembler d(program.version);
    std::string out = program.version.name() + "\n";
    for (std::size_t i = 0; i < program.instructions.size(); ++i) {
        const ShaderInstruction& ins = program.instructions[i];
        // Only the instruction at index 0 may be written as a table, because the directives
        // produce a comment in first position.
        out += (ins.opcode == opcode::Comment ? d.comment(ins, i == 0) : d.line(ins)) + "\n";
    }
    return out;
}

bool ShaderDisassembler::disassemble(std::span<const std::uint32_t> tokens, std::string& out, std::string& error)
{
    ShaderProgram program;
    // The program is local and out is assigned after the parse, so a failure leaves out as it was.
    if (!ShaderParser::parse(tokens, program, error))
        return false;
    out = disassemble(program);
    return true;
}

// The assembler writes a constant table as the first comment, from its .creator and .constant
// lines; any other comment, or a table it would not write the same, comes out as raw words.
std::string ShaderDisassembler::comment(const ShaderInstruction& ins, bool first) const
{
    ConstantTableData table;
    // The tests run in this order because tableAsText needs the table that fromComment fills.
    if (!first || !ConstantTableData::fromComment(ins.comment, table) || !tableAsText(table, version_, ins.comment)) {
        std::string out = ".comment";
        for (std::uint32_t word : ins.comment)
            out += " " + hexText(word);
        return out;
    }
    // One instruction becomes several lines here; the last has no line break, as disassemble adds
    // it.
    std::string out = ".creator \"" + table.creator + "\"";
    for (const ConstantInfo& c : table.constants)
        out += "\n.constant " + constantText(c);
    return out;
}

// Builds the mnemonic with its suffixes: first those of the opcode, then those stored with the
// first destination, in the fixed order saturate, partial precision, centroid, shift.
std::string ShaderDisassembler::name(const ShaderInstruction& ins) const
{
    const OpcodeInfo* info = findOpcode(ins.opcode, version_);
    std::string out = info ? info->name : "unknown";
    // The control field selects the variant: 1 makes "texld" into "texldp" and 2 into "texldb".
    if (ins.opcode == opcode::Tex && version_.atLeast(1, 4))
        out += ins.control == 1 ? "p" : ins.control == 2 ? "b" : "";
    // The table name is replaced, not extended: ifc with control 1 becomes "if_gt" and breakc with
    // control 4 "break_lt".
    if (ins.opcode == opcode::Ifc || ins.opcode == opcode::Breakc || ins.opcode == opcode::Setp) {
        out = ins.opcode == opcode::Ifc ? "if" : ins.opcode == opcode::Breakc ? "break" : "setp";
        out += std::string("_") + comparisonName(ins.control);
    }
    if (ins.opcode == opcode::Dcl) {
        const RegisterType target = ins.destinations.empty() ? RegisterType::Temp : ins.destinations[0].type;
        const bool sampler = target == RegisterType::Sampler;
        // vPos and vFace take no usage; neither do the inputs of pixel shaders below model 3.
        const bool usages = (version_.type == ShaderType::Vertex || version_.major >= 3) && target != RegisterType::MiscType;
        if (sampler) {
            // The type takes bits 27 to 30, and the mask drops bit 31: 0x90000000 shifted by 27 is
            // 18, which leaves type 2.
            const std::string type = samplerTypeName(ins.declaration >> kSamplerTypeShift & 0xF);
            out += type.empty() ? "" : "_" + type;
        } else if (usages) {
            // The usage is in bits 0 to 4 and its index in bits 16 to 19, so 0x80030005 means
            // usage 5 with index 3. Index 0 is left out of the name.
            out += std::string("_") + usageName(ins.declaration & 0x1F);
            const std::uint32_t index = ins.declaration >> kUsageIndexShift & 0xF;
            out += index ? std::to_string(index) : "";
        }
    }
    if (!ins.destinations.empty()) {
        const ShaderParameter& d = ins.destinations[0];
        out += d.resultModifiers & resultmod::Saturate ? "_sat" : "";
        out += d.resultModifiers & resultmod::PartialPrecision ? "_pp" : "";
        out += d.resultModifiers & resultmod::Centroid ? "_centroid" : "";
        out += shiftText(d.shift);
    }
    return out;
}

std::string ShaderDisassembler::relative(const ShaderParameter& p) const
{
    if (!p.relative)
        return "";
    std::string out = "[" + registerText(p.relative->type, p.relative->number, version_);
    // The loop register is written without a component; others name the one that holds the offset,
    // with 0 giving ".x".
    if (p.relative->type != RegisterType::Loop)
        out += std::string(".") + "xyzw"[p.relative->component & 3];
    return out + "]";
}

std::string ShaderDisassembler::destination(const ShaderParameter& p) const
{
    const std::string mask = maskText(p.writeMask);
    return registerText(p.type, p.number, version_) + relative(p) + (mask.empty() ? "" : "." + mask);
}

// A modifier can wrap the register on both sides, so its suffix comes after the relative index and
// before the swizzle.
std::string ShaderDisassembler::source(const ShaderParameter& p) const
{
    const ModifierText m = modifierText(p.modifier);
    const std::string swizzle = swizzleText(p.swizzle);
    return m.prefix + registerText(p.type, p.number, version_) + relative(p) + m.suffix
        + (swizzle.empty() ? "" : "." + swizzle);
}

// The same raw words read differently by opcode: def takes four floats, defi four signed integers,
// so 0xFFFFFFFF prints as -1, and defb a single truth value.
std::string ShaderDisassembler::literal(const ShaderInstruction& ins) const
{
    if (ins.opcode == opcode::Defb)
        return ins.literal[0] ? "true" : "false";
    std::string out;
    for (std::size_t i = 0; i < 4; ++i) {
        out += i ? ", " : "";
        out += ins.opcode == opcode::Def ? floatText(ins.literal[i])
                                         : std::to_string(static_cast<std::int32_t>(ins.literal[i]));
    }
    return out;
}

std::string ShaderDisassembler::line(const ShaderInstruction& ins) const
{
    // The co-issue mark and the predicate stand before the mnemonic, the predicate in brackets
    // with its own modifier and swizzle.
    std::string out = ins.coissue ? "+" : "";
    if (ins.predicate)
        out += "(" + source(*ins.predicate) + ") ";
    out += name(ins);
    std::string params;
    for (const ShaderParameter& d : ins.destinations)
        params += destination(d);
    // The leading comma relies on the defined register having been written as the destination just
    // before.
    if (ins.opcode == opcode::Def || ins.opcode == opcode::Defi || ins.opcode == opcode::Defb)
        params += ", " + literal(ins);
    for (const ShaderParameter& s : ins.sources)
        params += (params.empty() ? "" : ", ") + source(s);
    return params.empty() ? out : out + " " + params;
}

} // namespace qm::gfx
