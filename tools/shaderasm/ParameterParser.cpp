/*
 * Turns one parameter text into a ShaderParameter by peeling it from the outside in: write mask or
 * swizzle, then source modifiers, then the relative address, then the register itself.
 * destination() and source() strip their own decorations and leave the rest to addressed(), which
 * reads registers for the shader version given to the parser. On failure they return no value and
 * leave a message in error.
 */
#include "ParameterParser.h"

#include "platform/gfx/shader/ShaderSyntax.h"

namespace qm::gfx {

using namespace shadersyntax;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<ShaderParameter> ParameterParser::addressed(std::string_view text, std::string& error) const
{
    const auto open = text.find('[');
    std::optional<ShaderParameter> p = parseRegister(text.substr(0, open), version_);
    if (!p) {
        error = "unknown register '" + std::string(text) + "'";
        return std::nullopt;
    }
    if (open == std::string_view::npos)
        return p;
    if (text.back() != ']') {
        error = "unclosed relative address in '" + std::string(text) + "'";
        return std::nullopt;
    }
    // For c4[a0.x] open is 2 and the size is 8, so inner is the 4 characters a0.x.
    std::string_view inner = text.substr(open + 1, text.size() - open - 2);
    const auto dot = inner.find('.');
    std::optional<ShaderParameter> base = parseRegister(inner.substr(0, dot), version_);
    // Without a dot the component is 0, as in [aL]. With one, exactly one character must follow
    // it, so a0.xy is refused below.
    std::optional<std::uint8_t> component = dot == std::string_view::npos ? std::optional<std::uint8_t>(0)
                                                                          : parseSwizzle(inner.substr(dot + 1));
    if (!base || !component || (dot != std::string_view::npos && inner.size() - dot != 2)) {
        error = "bad relative address '" + std::string(inner) + "'";
        return std::nullopt;
    }
    p->relative = RelativeAddress{base->type, base->number, static_cast<std::uint8_t>(*component & 3)};
    return p;
}

std::optional<ShaderParameter> ParameterParser::destination(std::string_view text, std::string& error) const
{
    const auto dot = text.rfind('.');
    // A dot with a ']' somewhere after it belongs to the relative address: the last dot of
    // c4[a0.x] starts no mask.
    const bool masked = dot != std::string_view::npos && text.find(']', dot) == std::string_view::npos;
    std::optional<ShaderParameter> p = addressed(masked ? text.substr(0, dot) : text, error);
    if (p && masked) {
        const std::optional<std::uint8_t> mask = parseMask(text.substr(dot + 1));
        if (!mask) {
            error = "bad write mask in '" + std::string(text) + "'";
            return std::nullopt;
        }
        p->writeMask = *mask;
    }
    return p;
}

std::optional<ShaderParameter> ParameterParser::source(std::string_view text, std::string& error) const
{
    std::string_view prefix;
    for (std::string_view candidate : {"1-", "-", "!"}) {
        if (text.substr(0, candidate.size()) == candidate) {
            prefix = candidate;
            break;
        }
    }
    text.remove_prefix(prefix.size());
    std::uint8_t swizzle = token::IdentitySwizzle;
    const auto dot = text.rfind('.');
    if (dot != std::string_view::npos && text.find(']', dot) == std::string_view::npos) {
        const std::optional<std::uint8_t> parsed = parseSwizzle(text.substr(dot + 1));
        if (!parsed) {
            error = "bad swizzle in '" + std::string(text) + "'";
            return std::nullopt;
        }
        swizzle = *parsed;
        text = text.substr(0, dot);
    }
    // The prefix and swizzle are gone by now, so the last underscore starts the modifier:
    // -c4[a0.x]_bx2.w has become c4[a0.x]_bx2, and the suffix is _bx2.
    const auto underscore = text.rfind('_');
    const std::string_view suffix = underscore == std::string_view::npos ? std::string_view{} : text.substr(underscore);
    // Prefix and suffix are looked up as a pair because the parameter holds a single modifier for
    // both.
    const std::optional<SourceModifier> modifier = modifierFromText(prefix, suffix);
    if (!modifier) {
        error = "bad source modifier in '" + std::string(text) + "'";
        return std::nullopt;
    }
    std::optional<ShaderParameter> p = addressed(text.substr(0, text.size() - suffix.size()), error);
    if (p) {
        p->swizzle = swizzle;
        p->modifier = *modifier;
    }
    return p;
}

} // namespace qm::gfx
