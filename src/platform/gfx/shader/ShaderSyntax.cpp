/*
 * Turns the parts of shader instructions and constant declarations into text and back. Most pairs
 * work from one shared table or naming function, so a new entry there changes writing and reading
 * together; parseRegister even finds a register by asking registerName for each candidate. Table
 * positions are the encoded numbers, so their order matters. Readers return nullopt for text they
 * don't know, while writers give a fallback text for values outside their tables. Constants are
 * put together from smaller pieces: constantText calls constantTypeText and registerSetPrefix, and
 * parseConstant undoes this word by word. Nothing is kept between calls.
 */
#include "platform/gfx/shader/ShaderSyntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <vector>

namespace qm::gfx::shadersyntax {

namespace {

// The position is the usage number, so "texcoord" has to stay at 5 and "sample" at 13.
constexpr const char* kUsages[] = {"position", "blendweight", "blendindices", "normal", "psize", "texcoord", "tangent",
                                   "binormal", "tessfactor", "positiont", "color", "fog", "depth", "sample"};
// The position is the texture type number: "2d" must stay at 2 and "volume" at 4.
constexpr const char* kSamplerTypes[] = {"", "", "2d", "cube", "volume"};
// Indexed by the value of SourceModifier, so the order must follow that enum: entry 6 is Comp with
// "1-", entry 13 is Not with "!".
constexpr ModifierText kModifiers[] = {{"", ""},   {"-", ""},      {"", "_bias"}, {"-", "_bias"}, {"", "_bx2"},
                                       {"-", "_bx2"}, {"1-", ""},  {"", "_x2"},   {"-", "_x2"},   {"", "_dz"},
                                       {"", "_dw"},   {"", "_abs"}, {"-", "_abs"}, {"!", ""}};
constexpr const char* kShifts[] = {"_d8", "_d4", "_d2", "", "_x2", "_x4", "_x8"}; // shift -3..3
constexpr char kLetters[] = "xyzw";
// Indexed by register number: RastOut 1 is "oFog".
constexpr const char* kRastOut[] = {"oPos", "oFog", "oPts"};
constexpr const char* kMisc[] = {"vPos", "vFace"};

struct TypeName {
    ParameterType type;
    const char* text;
};
// Used for writing only. parseConstantType has its own lists, so a new type has to be added in
// both places.
constexpr TypeName kTypeNames[] = {
    {ParameterType::Bool, "bool"}, {ParameterType::Int, "int"}, {ParameterType::Float, "float"},
    {ParameterType::Sampler, "sampler"}, {ParameterType::Sampler1D, "sampler1D"},
    {ParameterType::Sampler2D, "sampler2D"}, {ParameterType::Sampler3D, "sampler3D"},
    {ParameterType::SamplerCube, "samplerCUBE"}, {ParameterType::Texture, "texture"},
};

// Position and colour letters mean the same components and may be mixed on input; swizzleText and
// maskText write only xyzw.
int letterIndex(char c)
{
    switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
    }
}

// Succeeds only when the whole text is one number that fits T. "12x" fails, but out may already
// hold 12 by then, so use it only after true.
template <typename T>
bool number(std::string_view text, T& out)
{
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && res.ec == std::errc{} && res.ptr == text.data() + text.size();
}

// Splits at runs of spaces and tabs. The results are views into the given text, which must outlive
// them.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto start = text.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        const auto end = text.find_first_of(" \t", start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        at = end == std::string_view::npos ? text.size() : end;
    }
    return out;
}

// "float4x4[3]" into type, class, rows, columns and elements.
bool parseConstantType(std::string_view text, ConstantInfo& c)
{
    // For "float4x4[3]" the bracket is at 8 and the size is 11, so the count is the 11 - 8 - 2 = 1
    // character at 9. The test for a closing ']' comes first and keeps that subtraction from going
    // below zero.
    const auto bracket = text.find('[');
    if (bracket != std::string_view::npos) {
        if (text.back() != ']' || !number(text.substr(bracket + 1, text.size() - bracket - 2), c.elements) || c.elements == 0)
            return false;
        text = text.substr(0, bracket);
    }
    // Compared as whole names, so "sampler" doesn't swallow "sampler2D".
    static const std::pair<std::string_view, ParameterType> objects[] = {
        {"sampler", ParameterType::Sampler}, {"sampler1D", ParameterType::Sampler1D},
        {"sampler2D", ParameterType::Sampler2D}, {"sampler3D", ParameterType::Sampler3D},
        {"samplerCUBE", ParameterType::SamplerCube}, {"texture", ParameterType::Texture}};
    for (const auto& [name, type] : objects) {
        if (text == name) {
            c.type = type;
            c.parameterClass = ParameterClass::Object;
            c.rows = c.columns = 1;
            return true;
        }
    }
    static const std::pair<std::string_view, ParameterType> numbers[] = {
        {"float", ParameterType::Float}, {"int", ParameterType::Int}, {"bool", ParameterType::Bool}};
    // None of these names is the start of another, so the first match decides and the loop body
    // returns from there.
    for (const auto& [name, type] : numbers) {
        if (text.substr(0, name.size()) != name)
            continue;
        // What follows the base name gives the shape: nothing is a scalar, "4" a vector of four
        // columns, "4x3" a matrix of 4 rows and 3 columns.
        const std::string_view shape = text.substr(name.size());
        c.type = type;
        c.rows = c.columns = 1;
        c.parameterClass = ParameterClass::Scalar;
        if (shape.empty())
            return true;
        // A single digit outside 1 to 4 falls through to the matrix test, which refuses it because
        // it needs three characters.
        if (shape.size() == 1 && number(shape, c.columns) && c.columns >= 1 && c.columns <= 4) {
            c.parameterClass = ParameterClass::Vector;
            return true;
        }
        // A matrix starts out as column-major; parseConstant switches it when "row_major" follows.
        c.parameterClass = ParameterClass::MatrixColumns;
        return shape.size() == 3 && shape[1] == 'x' && number(shape.substr(0, 1), c.rows) && number(shape.substr(2), c.columns)
            && c.rows >= 1 && c.rows <= 4 && c.columns >= 1 && c.columns <= 4;
    }
    return false;
}

// Requires digits to the end of the text. This keeps "oT1" from being taken as register "o" with
// the rest "T1".
bool parseNumber(std::string_view text, std::uint32_t& out)
{
    if (text.empty())
        return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc{} && res.ptr == text.data() + text.size();
}

} // namespace

// The same type can have different names by shader kind and model: Address is "a" in vertex
// shaders and "t" in pixel shaders, Output is "oT" in vertex shaders below model 3 and "o"
// otherwise. The four constant types share "c", which parseRegister reads back as Const.
RegisterName registerName(RegisterType type, std::uint32_t number, const ShaderVersion& version)
{
    const bool vertex = version.type == ShaderType::Vertex;
    switch (type) {
    case RegisterType::Temp: return {"r"};
    case RegisterType::Input: return {"v"};
    case RegisterType::Const:
    case RegisterType::Const2:
    case RegisterType::Const3:
    case RegisterType::Const4: return {"c"};
    case RegisterType::Address: return {vertex ? "a" : "t"};
    // Here the number picks the name instead of being appended, hence hasNumber is false.
    case RegisterType::RastOut: return {number < std::size(kRastOut) ? kRastOut[number] : "oRast", false};
    case RegisterType::AttrOut: return {"oD"};
    case RegisterType::Output: return {vertex && version.major < 3 ? "oT" : "o"};
    case RegisterType::ConstInt: return {"i"};
    case RegisterType::ColorOut: return {"oC"};
    case RegisterType::DepthOut: return {"oDepth", false};
    case RegisterType::Sampler: return {"s"};
    case RegisterType::ConstBool: return {"b"};
    case RegisterType::Loop: return {"aL", false};
    case RegisterType::TempFloat16: return {"half"};
    case RegisterType::MiscType: return {number < std::size(kMisc) ? kMisc[number] : "vMisc", false};
    case RegisterType::Label: return {"l"};
    case RegisterType::Predicate: return {"p"};
    }
    // Reached only by a value that is no enumerator, since each named type returns above.
    return {"?"};
}

std::string registerText(RegisterType type, std::uint32_t number, const ShaderVersion& version)
{
    const RegisterName n = registerName(type, number, version);
    return n.hasNumber ? n.prefix + std::to_string(number) : n.prefix;
}

std::optional<ShaderParameter> parseRegister(std::string_view text, const ShaderVersion& version)
{
    // Longest prefix first, so that "oPos" wins over "o" and "oT" over "o".
    std::optional<ShaderParameter> best;
    // Only a strictly longer prefix replaces the best match, so on a tie the lower type value
    // wins: "c12" stays Const although Const2 to Const4 match too.
    std::size_t bestLength = 0;
    // Walks the enum by value, so Predicate has to remain its last entry and the values must have
    // no gaps.
    for (std::uint32_t t = 0; t <= static_cast<std::uint32_t>(RegisterType::Predicate); ++t) {
        const auto type = static_cast<RegisterType>(t);
        // Names without a number depend on the register number, so 0 to 2 are tried: "oFog"
        // matches RastOut at 1. Three tries cover kRastOut, the longest of these tables. Numbered
        // types need one try, as their prefix doesn't depend on the number.
        for (std::uint32_t fixed = 0; fixed < 3; ++fixed) {
            const RegisterName n = registerName(type, fixed, version);
            std::uint32_t number = fixed;
            const bool matches = n.hasNumber
                ? text.substr(0, n.prefix.size()) == n.prefix && parseNumber(text.substr(n.prefix.size()), number)
                : text == n.prefix;
            if (matches && n.prefix.size() > bestLength) {
                ShaderParameter p;
                p.type = type;
                p.number = number;
                best = p;
                bestLength = n.prefix.size();
            }
            if (n.hasNumber)
                break;
        }
    }
    return best;
}

const char* usageName(std::uint32_t usage)
{
    return usage < std::size(kUsages) ? kUsages[usage] : "unknown";
}

std::optional<std::uint32_t> usageFromName(std::string_view name)
{
    for (std::uint32_t i = 0; i < std::size(kUsages); ++i)
        if (name == kUsages[i])
            return i;
    return std::nullopt;
}

const char* samplerTypeName(std::uint32_t type)
{
    return type < std::size(kSamplerTypes) ? kSamplerTypes[type] : "";
}

// The search starts at 2, the number of the first named type, "2d".
std::optional<std::uint32_t> samplerTypeFromName(std::string_view name)
{
    for (std::uint32_t i = 2; i < std::size(kSamplerTypes); ++i)
        if (name == kSamplerTypes[i])
            return i;
    return std::nullopt;
}

// Only the low four bits count, x being the lowest: 0x7 gives "xyz".
std::string maskText(std::uint8_t mask)
{
    if ((mask & 0xF) == 0xF)
        return "";
    std::string out;
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            out += kLetters[i];
    return out;
}

// Each component takes two bits, x lowest. Repeats at the end are dropped because parseSwizzle
// repeats the last letter: 0x54 holds x, y, y, y and becomes "xy".
std::string swizzleText(std::uint8_t swizzle)
{
    if (swizzle == token::IdentitySwizzle)
        return "";
    int comps[4];
    for (int i = 0; i < 4; ++i)
        comps[i] = swizzle >> (2 * i) & 3;
    int length = 4;
    while (length > 1 && comps[length - 1] == comps[length - 2])
        --length;
    std::string out;
    for (int i = 0; i < length; ++i)
        out += kLetters[comps[i]];
    return out;
}

std::optional<std::uint8_t> parseMask(std::string_view letters)
{
    std::uint8_t mask = 0;
    int last = -1;
    for (char c : letters) {
        const int i = letterIndex(c);
        // This refuses unknown letters as well: letterIndex gives -1 for them, which is never
        // above last.
        if (i <= last)
            return std::nullopt; // components in order, each once
        mask = static_cast<std::uint8_t>(mask | 1 << i);
        last = i;
    }
    return letters.empty() ? std::nullopt : std::optional<std::uint8_t>(mask);
}

// Short forms are filled up with their last letter: "xy" becomes x, y, y, y, which is 0x54. Unlike
// a mask, letters may repeat and come in any order.
std::optional<std::uint8_t> parseSwizzle(std::string_view letters)
{
    if (letters.empty() || letters.size() > 4)
        return std::nullopt;
    std::uint8_t swizzle = 0;
    int comp = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i < letters.size()) {
            comp = letterIndex(letters[i]);
            if (comp < 0)
                return std::nullopt;
        }
        // Past the end of the text comp still holds the last letter's component.
        swizzle = static_cast<std::uint8_t>(swizzle | comp << (2 * i));
    }
    return swizzle;
}

ModifierText modifierText(SourceModifier modifier)
{
    const auto i = static_cast<std::size_t>(modifier);
    // A value beyond the table is written like SourceModifier::None.
    return i < std::size(kModifiers) ? kModifiers[i] : kModifiers[0];
}

// Both parts must match the same entry: "-" with "_bx2" gives SignNeg, while "1-" with "_bx2" is
// in no entry and fails.
std::optional<SourceModifier> modifierFromText(std::string_view prefix, std::string_view suffix)
{
    for (std::size_t i = 0; i < std::size(kModifiers); ++i)
        if (prefix == kModifiers[i].prefix && suffix == kModifiers[i].suffix)
            return static_cast<SourceModifier>(i);
    return std::nullopt;
}

const char* shiftText(std::int8_t shift)
{
    // Adding 3 maps -3..3 to positions 0..6, so a shift of 2 takes entry 5, "_x4".
    return shift >= -3 && shift <= 3 ? kShifts[shift + 3] : "";
}

std::optional<std::int8_t> shiftFromText(std::string_view suffix)
{
    // Entry 3 stands for no shift and is never returned. "_x2" is at 4 and gives 1; the same
    // suffix on a source is a modifier, so the caller has to know which operand it reads.
    for (int i = 0; i < 7; ++i)
        if (i != 3 && suffix == kShifts[i])
            return static_cast<std::int8_t>(i - 3);
    return std::nullopt;
}

std::string constantTypeText(const ConstantInfo& c)
{
    // A type missing from the table is written as "unsupported", which parseConstantType refuses
    // to read.
    auto it = std::find_if(std::begin(kTypeNames), std::end(kTypeNames), [&c](const TypeName& t) { return t.type == c.type; });
    std::string out = it == std::end(kTypeNames) ? "unsupported" : it->text;
    // Rows come before columns for both matrix classes, so this text alone doesn't tell them
    // apart; constantText adds the word that does.
    if (c.parameterClass == ParameterClass::Vector)
        out += std::to_string(c.columns);
    else if (c.parameterClass == ParameterClass::MatrixRows || c.parameterClass == ParameterClass::MatrixColumns)
        out += std::to_string(c.rows) + "x" + std::to_string(c.columns);
    // An array of one is written without brackets, so "float4[1]" comes back as "float4".
    if (c.elements > 1)
        out += "[" + std::to_string(c.elements) + "]";
    return out;
}

// A column-major 4x4 float matrix named world at c4 gives "world c4 float4x4 column_major".
std::string constantText(const ConstantInfo& c)
{
    std::string out = c.name + " " + registerSetPrefix(c.registerSet) + std::to_string(c.registerIndex) + " "
        + constantTypeText(c);
    if (c.parameterClass == ParameterClass::MatrixRows)
        out += " row_major";
    else if (c.parameterClass == ParameterClass::MatrixColumns)
        out += " column_major";
    // The count is written only when it differs from the one parseConstant would work out by
    // itself.
    if (c.registerCount != naturalRegisterCount(c))
        out += " count " + std::to_string(c.registerCount);
    return out;
}

// Reads name, register and type in fixed places, then optional words. Each failure sets error; on
// success error is left as it was.
std::optional<ConstantInfo> parseConstant(std::string_view text, std::string& error)
{
    const std::vector<std::string_view> w = words(text);
    ConstantInfo c;
    if (w.size() < 3) {
        error = "a constant needs a name, a register and a type";
        return std::nullopt;
    }
    c.name = std::string(w[0]);
    const auto digits = w[1].find_first_of("0123456789");
    const std::optional<RegisterSet> set = registerSetFromPrefix(w[1].substr(0, digits));
    // The npos test must stay ahead of substr(digits), which throws for a position past the end. A
    // bare "c" has a valid set but fails here.
    if (!set || digits == std::string_view::npos || !number(w[1].substr(digits), c.registerIndex)) {
        error = "bad constant register '" + std::string(w[1]) + "'";
        return std::nullopt;
    }
    c.registerSet = *set;
    // Object types and the sampler set go only with each other: "s0 float4" and "c0 sampler2D" are
    // both refused.
    if (!parseConstantType(w[2], c) || ((c.parameterClass == ParameterClass::Object) != (*set == RegisterSet::Sampler))) {
        error = "bad constant type '" + std::string(w[2]) + "'";
        return std::nullopt;
    }
    // Zero means that no count was given, so an explicit "count 0" also ends up as the natural
    // count.
    c.registerCount = 0;
    for (std::size_t i = 3; i < w.size(); ++i) {
        // Accepted only while the matrix is still column-major, so a second "row_major", a later
        // "column_major" or either word on a non-matrix is an error.
        if (w[i] == "row_major" && c.parameterClass == ParameterClass::MatrixColumns) {
            c.parameterClass = ParameterClass::MatrixRows;
        } else if (w[i] == "column_major" && c.parameterClass == ParameterClass::MatrixColumns) {
            continue;
        } else if (w[i] == "count" && i + 1 < w.size() && number(w[i + 1], c.registerCount)) {
            // Steps over the number that was read together with "count".
            ++i;
        } else {
            error = "unexpected '" + std::string(w[i]) + "' in a constant";
            return std::nullopt;
        }
    }
    c.registerCount = c.registerCount ? c.registerCount : naturalRegisterCount(c);
    return c;
}

// Column-major matrices take a register per column, others a register per row: "float4x3" fills 3
// registers, or 4 as row-major, and "float4x3[2]" 6 or 8. Vectors read by parseConstantType have
// one row and fill one.
std::uint16_t naturalRegisterCount(const ConstantInfo& c)
{
    const std::uint32_t perElement = c.parameterClass == ParameterClass::MatrixColumns ? c.columns
        : c.parameterClass == ParameterClass::Object                                  ? 1
                                                                                      : c.rows;
    // An element count of 0 is treated as a single element.
    return static_cast<std::uint16_t>(perElement * std::max<std::uint32_t>(c.elements, 1));
}

std::optional<RegisterSet> registerSetFromPrefix(std::string_view prefix)
{
    if (prefix == "c")
        return RegisterSet::Float4;
    if (prefix == "i")
        return RegisterSet::Int4;
    if (prefix == "b")
        return RegisterSet::Bool;
    if (prefix == "s")
        return RegisterSet::Sampler;
    return std::nullopt;
}

// The value of the set is the position in the list; the mask keeps any value inside the four
// entries.
const char* registerSetPrefix(RegisterSet set)
{
    static const char* const prefixes[] = {"b", "i", "c", "s"};
    return prefixes[static_cast<std::size_t>(set) & 3];
}

} // namespace qm::gfx::shadersyntax
