#include "core/xml/XmlEscape.h"

#include "core/log/Log.h"
#include "platform/os/Cp1251.h"

#include <cstdint>

namespace qm {
namespace {

bool needsCharacterReference(unsigned char c)
{
    return c < 32 || c == '!' || c >= 127;
}

// XML 1.0 refuses every control character but tab, line feed and carriage return, even as a
// reference; those, and code points that are no characters, become the replacement character.
constexpr uint32_t kReplacement = 0xFFFD;

uint32_t xmlCharacter(uint32_t code)
{
    const bool control = code < 32 && code != '\t' && code != '\n' && code != '\r';
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return control || surrogate || code == 0xFFFE || code == 0xFFFF ? kReplacement : code;
}

const char* entityFor(char c)
{
    switch (c) {
    case '"': return "&quot;";
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return nullptr;
    }
}

} // namespace

std::string xmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsCharacterReference(byte))
            out += formatText("&#x%04X;", unsigned(xmlCharacter(os::cp1251ToUtf16(byte))));
        else if (const char* entity = entityFor(c))
            out += entity;
        else
            out += c;
    }
    return out;
}

std::string xmlWideText(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 8);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        // A surrogate pair is one character and one reference; a lone half is none.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            ++i;
        } else {
            code = xmlCharacter(code);
        }
        out += formatText("&#%04i;", int(code));
    }
    return out;
}

} // namespace qm
