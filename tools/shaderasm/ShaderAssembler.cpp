/*
 * Turns shader assembly text into token words. assemble() runs one ShaderAssembler over the whole
 * text: run() cuts it into lines, line() takes the version first and then sends each further line
 * to directive() or instruction(), and these fill program_ and table_. Encoding starts only after
 * the last line, when the constant table, if there is one, is put in front as a comment. A step
 * that meets a fault stores it through fail() with the line number, and the first fault ends the
 * run.
 */
#include "ShaderAssembler.h"

#include <bit>
#include <charconv>

#include "ParameterParser.h"
#include "platform/gfx/shader/OpcodeTable.h"
#include "platform/gfx/shader/ShaderEncoder.h"
#include "platform/gfx/shader/ShaderSyntax.h"

namespace qm::gfx {

using namespace shadersyntax;

namespace {

constexpr const char* kCreator = "qm-shaderasm";

std::vector<std::string_view> split(std::string_view text, char separator)
{
    // There is one part more than there are separators, so empty text still gives one empty part,
    // which callers have to skip or guard against.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        parts.push_back(trimmed(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    for (std::string_view w : split(text, ' '))
        if (!w.empty())
            out.push_back(w);
    return out;
}

template <typename T>
bool number(std::string_view text, T& out)
{
    // The whole text must be consumed: read as an integer, 1.5 stops at the dot and is refused.
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && res.ec == std::errc{} && res.ptr == text.data() + text.size();
}

// "0x" and eight hexadecimal digits.
bool hexWord(std::string_view text, std::uint32_t& out)
{
    if (text.size() != 10 || text.substr(0, 2) != "0x")
        return false;
    // from_chars() does not accept a 0x prefix in base 16, so reading starts after it.
    auto res = std::from_chars(text.data() + 2, text.data() + text.size(), out, 16);
    return res.ec == std::errc{} && res.ptr == text.data() + text.size();
}

std::optional<ShaderVersion> parseVersion(std::string_view text)
{
    if (text.size() != 6 || (text.substr(0, 3) != "vs_" && text.substr(0, 3) != "ps_") || text[4] != '_')
        return std::nullopt;
    ShaderVersion v{text[0] == 'v' ? ShaderType::Vertex : ShaderType::Pixel, 0, 0};
    v.major = static_cast<std::uint32_t>(text[3] - '0');
    // The x in ps_2_x is held as minor version 1, while ps_2_0 gives 0.
    v.minor = text[5] == 'x' ? 1 : static_cast<std::uint32_t>(text[5] - '0');
    ShaderVersion checked;
    if (!ShaderVersion::fromToken(v.token(), checked))
        return std::nullopt;
    return checked;
}

} // namespace

bool ShaderAssembler::assemble(std::string_view text, std::vector<std::uint32_t>& out, std::string& error)
{
    ShaderAssembler a;
    if (!a.run(text)) {
        error = a.error_;
        return false;
    }
    if (a.hasTable_) {
        // Version and target go in before comment() turns the table into words; they are known
        // only after run().
        a.table_.version = a.program_.version.token();
        a.table_.target = a.program_.version.name();
        ShaderInstruction comment;
        comment.opcode = opcode::Comment;
        comment.comment = a.table_.comment();
        // Inserted at the front, the table comes before the raw comments and instructions already
        // collected.
        a.program_.instructions.insert(a.program_.instructions.begin(), std::move(comment));
    }
    out = ShaderEncoder::encode(a.program_);
    return true;
}

bool ShaderAssembler::fail(const std::string& message)
{
    error_ = "line " + std::to_string(lineNumber_) + ": " + message;
    return false;
}

bool ShaderAssembler::run(std::string_view text)
{
    table_.creator = kCreator;
    for (std::string_view raw : split(text, '\n')) {
        ++lineNumber_;
        // With no comment in the line, find() gives npos and substr() keeps the whole line. The
        // second trim removes blanks left before a comment.
        const auto comment = raw.find("//");
        if (!line(trimmed(raw.substr(0, comment))))
            return false;
    }
    return hasVersion_ || fail("no shader version");
}

bool ShaderAssembler::line(std::string_view text)
{
    if (text.empty())
        return true;
    if (!hasVersion_) {
        const std::optional<ShaderVersion> version = parseVersion(text);
        if (!version)
            return fail("expected a shader version such as vs_2_0, found '" + std::string(text) + "'");
        program_.version = *version;
        hasVersion_ = true;
        return true;
    }
    return text[0] == '.' ? directive(text) : instruction(text);
}

bool ShaderAssembler::directive(std::string_view text)
{
    if (text.substr(0, 9) == ".creator ") {
        const std::string_view quoted = trimmed(text.substr(9));
        // The size test keeps a lone quotation mark, which is both first and last character, from
        // passing as a quoted text.
        if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
            return fail("the creator is a quoted text");
        table_.creator = std::string(quoted.substr(1, quoted.size() - 2));
        hasTable_ = true;
        return true;
    }
    if (text.substr(0, 10) == ".constant ")
        return constant(text.substr(10));
    // The line was trimmed, so a directive without words has no space after it; it adds a comment
    // of no words.
    if (text == ".comment" || text.substr(0, 9) == ".comment ")
        return rawComment(text.substr(8));
    return fail("unknown directive '" + std::string(text) + "'");
}

bool ShaderAssembler::rawComment(std::string_view text)
{
    ShaderInstruction comment;
    comment.opcode = opcode::Comment;
    for (std::string_view w : words(text)) {
        std::uint32_t word = 0;
        if (!hexWord(w, word))
            return fail("a comment word is written 0x and eight digits, not '" + std::string(w) + "'");
        comment.comment.push_back(word);
    }
    if (comment.comment.size() > token::CommentLengthMask)
        return fail("a comment holds at most 32767 words");
    // Raw comments stay where they stand among the instructions and leave hasTable_ untouched.
    program_.instructions.push_back(std::move(comment));
    return true;
}

bool ShaderAssembler::constant(std::string_view text)
{
    std::string error;
    std::optional<ConstantInfo> c = parseConstant(text, error);
    if (!c)
        return fail(error);
    table_.constants.push_back(std::move(*c));
    // This flag makes assemble() emit the table; a .creator line alone sets it as well.
    hasTable_ = true;
    return true;
}

bool ShaderAssembler::instruction(std::string_view text)
{
    ShaderInstruction ins;
    if (text[0] == '+') {
        ins.coissue = true;
        text = trimmed(text.substr(1));
    }
    if (!text.empty() && text[0] == '(') {
        const auto close = text.find(')');
        std::string error;
        if (close == std::string_view::npos)
            return fail("unclosed predicate");
        // For (!p0.x) close is 6, so the 5 characters !p0.x are read as a source, which lets a
        // predicate carry a modifier and a swizzle.
        ins.predicate = ParameterParser(program_.version).source(text.substr(1, close - 1), error);
        if (!ins.predicate)
            return fail(error);
        text = trimmed(text.substr(close + 1));
    }
    const auto space = text.find_first_of(" \t");
    // mnemonic() has to come first: it sets the opcode that parameters() looks up and sizes the
    // destinations that it fills.
    if (!mnemonic(text.substr(0, space), ins))
        return false;
    if (!parameters(space == std::string_view::npos ? std::string_view{} : trimmed(text.substr(space)), ins))
        return false;
    program_.instructions.push_back(std::move(ins));
    return true;
}

namespace {

// The first "_part" of a suffix text and what follows it.
std::pair<std::string_view, std::string_view> firstPart(std::string_view rest)
{
    // rest must start with an underscore, so the search begins at 1: _texcoord3_sat gives
    // texcoord3 and _sat.
    const auto end = rest.find('_', 1);
    const std::string_view part = rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    return {part, end == std::string_view::npos ? std::string_view{} : rest.substr(end)};
}

// "dcl_texcoord3" or "dcl_2d": the usage and index, or the sampler type, into the declaration
// token; the suffix is consumed when it names one.
void declarationSuffix(std::string_view& rest, ShaderInstruction& ins)
{
    const auto [part, after] = firstPart(rest);
    const auto digits = part.find_first_of("0123456789");
    const std::optional<std::uint32_t> usage = usageFromName(part.substr(0, digits));
    // Sampler names such as 2d contain digits themselves, so the whole part is looked up.
    const std::optional<std::uint32_t> sampler = samplerTypeFromName(part);
    std::uint32_t index = 0;
    // texcoord3 is cut at its first digit into a usage and index 3, which adds 3 << 16. With an
    // index of 16 or more, or other characters after the digits, the usage is not taken; unless
    // the part names a sampler, it stays in rest for modifiers() to judge.
    if (usage && (digits == std::string_view::npos || number(part.substr(digits), index)) && index < 16) {
        ins.declaration |= *usage | index << 16;
        rest = after;
    } else if (sampler) {
        ins.declaration |= *sampler << 27;
        rest = after;
    }
}

} // namespace

bool ShaderAssembler::mnemonic(std::string_view text, ShaderInstruction& ins)
{
    const ShaderVersion& version = program_.version;
    const auto underscore = text.find('_');
    std::string base(text.substr(0, underscore));
    std::string_view rest = underscore == std::string_view::npos ? std::string_view{} : text.substr(underscore);
    // From 1.4 on, texldp and texldb are texld with a control value of 1 or 2; for earlier
    // versions the name is looked up as written.
    if ((base == "texldp" || base == "texldb") && version.atLeast(1, 4)) {
        ins.control = base == "texldp" ? 1 : 2;
        base = "texld";
    }
    if ((base == "if" || base == "break" || base == "setp") && !rest.empty()) {
        const auto [part, after] = firstPart(rest);
        // if_gt becomes ifc with the comparison in control and nothing left in rest. Zero means
        // that the part names no comparison; it then stays in rest and is treated as a modifier.
        if (const std::uint32_t cmp = comparisonFromName(part)) {
            base = base == "if" ? "ifc" : base == "break" ? "breakc" : "setp";
            ins.control = static_cast<std::uint8_t>(cmp);
            rest = after;
        }
    }
    const OpcodeInfo* info = findOpcode(base, version);
    // setp is refused without a comparison, and a control of 0 shows that none was read.
    const bool comparisonMissing = base == "setp" && ins.control == 0;
    if (!info || comparisonMissing)
        return fail("unknown instruction '" + std::string(text) + "'");
    ins.opcode = info->opcode;
    ins.declaration = ins.opcode == opcode::Dcl ? token::ParamBit : 0;
    if (ins.opcode == opcode::Dcl && !rest.empty())
        declarationSuffix(rest, ins);
    std::uint8_t resultModifiers = 0;
    std::int8_t shift = 0;
    if (!modifiers(rest, ins, resultModifiers, shift))
        return false;
    // These destinations only carry the modifiers for now; parameters() replaces each one with the
    // parsed register.
    ins.destinations.resize(info->destinations);
    for (ShaderParameter& d : ins.destinations) {
        d.resultModifiers = resultModifiers;
        d.shift = shift;
    }
    return true;
}

bool ShaderAssembler::modifiers(std::string_view suffixes, ShaderInstruction&, std::uint8_t& resultModifiers,
                                std::int8_t& shift)
{
    for (std::string_view part : split(suffixes, '_')) {
        // Splitting _sat_pp yields an empty first part, and having no suffix at all yields a
        // single empty one.
        if (part.empty())
            continue;
        const std::string suffix = "_" + std::string(part);
        if (part == "sat")
            resultModifiers |= resultmod::Saturate;
        else if (part == "pp")
            resultModifiers |= resultmod::PartialPrecision;
        else if (part == "centroid")
            resultModifiers |= resultmod::Centroid;
        else if (const std::optional<std::int8_t> s = shiftFromText(suffix))
            shift = *s;
        else
            return fail("unknown instruction modifier '" + suffix + "'");
    }
    return true;
}

bool ShaderAssembler::parameters(std::string_view text, ShaderInstruction& ins)
{
    // Without this guard an instruction with no parameters would count as having one, the empty
    // part from split().
    const std::vector<std::string_view> texts = text.empty() ? std::vector<std::string_view>{} : split(text, ',');
    const OpcodeInfo* info = findOpcode(ins.opcode, program_.version);
    const bool defines = ins.opcode == opcode::Def || ins.opcode == opcode::Defi || ins.opcode == opcode::Defb;
    // Literal values are counted apart from sources: def and defi need four after the
    // destinations, defb one.
    const std::size_t wanted = info->destinations + (defines ? (ins.opcode == opcode::Defb ? 1 : 4) : info->sources);
    if (texts.size() != wanted)
        return fail("'" + std::string(info->name) + "' takes " + std::to_string(wanted) + " parameters");
    const ParameterParser parser(program_.version);
    std::string error;
    for (std::size_t i = 0; i < ins.destinations.size(); ++i) {
        std::optional<ShaderParameter> d = parser.destination(texts[i], error);
        if (!d)
            return fail(error);
        // The parser returns a fresh parameter, so the modifiers that mnemonic() left have to be
        // copied over before the old one is overwritten.
        d->resultModifiers = ins.destinations[i].resultModifiers;
        d->shift = ins.destinations[i].shift;
        ins.destinations[i] = *d;
    }
    std::vector<std::string_view> rest(texts.begin() + static_cast<std::ptrdiff_t>(info->destinations), texts.end());
    if (defines)
        return literal(rest, ins);
    for (std::string_view s : rest) {
        std::optional<ShaderParameter> p = parser.source(s, error);
        if (!p)
            return fail(error);
        ins.sources.push_back(*p);
    }
    return true;
}

bool ShaderAssembler::literal(const std::vector<std::string_view>& texts, ShaderInstruction& ins)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        float f = 0.0f;
        std::int32_t n = 0;
        // Values are stored as 32-bit words whatever their type: -1 in defi becomes 0xffffffff,
        // and 1.0 in def becomes 0x3f800000. Written as 0x3f800000, a def value fails as a number
        // because reading stops at the x, and then passes as a hex word.
        if (ins.opcode == opcode::Defb && (texts[i] == "true" || texts[i] == "false"))
            ins.literal[i] = texts[i] == "true" ? 1 : 0;
        else if (ins.opcode == opcode::Defi && number(texts[i], n))
            ins.literal[i] = static_cast<std::uint32_t>(n);
        else if (ins.opcode == opcode::Def && number(texts[i], f))
            ins.literal[i] = std::bit_cast<std::uint32_t>(f);
        else if (ins.opcode == opcode::Def && hexWord(texts[i], ins.literal[i]))
            continue; // a float's raw bits (NaNs with their payload)
        else
            return fail("bad value '" + std::string(texts[i]) + "'");
    }
    return true;
}

} // namespace qm::gfx
