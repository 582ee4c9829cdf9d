#include "platform/gfx/shader/ShaderDisassembler.h"

#include <bit>
#include <charconv>

#include "platform/gfx/shader/ConstantTableData.h"
#include "platform/gfx/shader/OpcodeTable.h"
#include "platform/gfx/shader/ShaderParser.h"
#include "platform/gfx/shader/ShaderSyntax.h"

namespace qm::gfx {

using namespace shadersyntax;

namespace {

constexpr std::uint32_t kSamplerTypeShift = 27;
constexpr std::uint32_t kUsageIndexShift = 16;

std::string floatText(std::uint32_t bits)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, std::bit_cast<float>(bits));
    return std::string(buf, res.ptr);
}

std::string constantLine(const ConstantInfo& c)
{
    std::string out = ".constant " + c.name + " " + registerSetPrefix(c.registerSet) + std::to_string(c.registerIndex)
        + " " + constantTypeText(c);
    if (c.parameterClass == ParameterClass::MatrixRows)
        out += " row_major";
    else if (c.parameterClass == ParameterClass::MatrixColumns)
        out += " column_major";
    if (c.registerCount != naturalRegisterCount(c))
        out += " count " + std::to_string(c.registerCount);
    return out;
}

} // namespace

std::string ShaderDisassembler::disassemble(const ShaderProgram& program)
{
    const ShaderDisassembler d(program.version);
    std::string out = program.version.name() + "\n";
    for (const ShaderInstruction& ins : program.instructions)
        out += (ins.opcode == opcode::Comment ? d.comment(ins) : d.line(ins)) + "\n";
    return out;
}

bool ShaderDisassembler::disassemble(std::span<const std::uint32_t> tokens, std::string& out, std::string& error)
{
    ShaderProgram program;
    if (!ShaderParser::parse(tokens, program, error))
        return false;
    out = disassemble(program);
    return true;
}

std::string ShaderDisassembler::comment(const ShaderInstruction& ins) const
{
    ConstantTableData table;
    if (!ConstantTableData::fromComment(ins.comment, table))
        return "// comment of " + std::to_string(ins.comment.size()) + " tokens";
    std::string out = ".creator \"" + table.creator + "\"";
    for (const ConstantInfo& c : table.constants)
        out += "\n" + constantLine(c);
    return out;
}

std::string ShaderDisassembler::name(const ShaderInstruction& ins) const
{
    const OpcodeInfo* info = findOpcode(ins.opcode, version_);
    std::string out = info ? info->name : "unknown";
    if (ins.opcode == opcode::Tex && version_.atLeast(1, 4))
        out += ins.control == 1 ? "p" : ins.control == 2 ? "b" : "";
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
            const std::string type = samplerTypeName(ins.declaration >> kSamplerTypeShift & 0xF);
            out += type.empty() ? "" : "_" + type;
        } else if (usages) {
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
    if (p.relative->type != RegisterType::Loop)
        out += std::string(".") + "xyzw"[p.relative->component & 3];
    return out + "]";
}

std::string ShaderDisassembler::destination(const ShaderParameter& p) const
{
    const std::string mask = maskText(p.writeMask);
    return registerText(p.type, p.number, version_) + relative(p) + (mask.empty() ? "" : "." + mask);
}

std::string ShaderDisassembler::source(const ShaderParameter& p) const
{
    const ModifierText m = modifierText(p.modifier);
    const std::string swizzle = swizzleText(p.swizzle);
    return m.prefix + registerText(p.type, p.number, version_) + relative(p) + m.suffix
        + (swizzle.empty() ? "" : "." + swizzle);
}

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
    std::string out = ins.coissue ? "+" : "";
    if (ins.predicate)
        out += "(" + source(*ins.predicate) + ") ";
    out += name(ins);
    std::string params;
    for (const ShaderParameter& d : ins.destinations)
        params += destination(d);
    if (ins.opcode == opcode::Def || ins.opcode == opcode::Defi || ins.opcode == opcode::Defb)
        params += ", " + literal(ins);
    for (const ShaderParameter& s : ins.sources)
        params += (params.empty() ? "" : ", ") + source(s);
    return params.empty() ? out : out + " " + params;
}

} // namespace qm::gfx
