#include "core/xml/XmlEscape.h"

#include "core/log/Log.h"
#include "platform/os/Cp1251.h"

namespace qm {
namespace {

bool needsCharacterReference(unsigned char c)
{
    return c < 32 || c == '!' || c >= 127;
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
            out += formatText("&#x%04X;", unsigned(os::cp1251ToUtf16(byte)));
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
    for (char16_t c : text)
        out += formatText("&#%04i;", int(c));
    return out;
}

} // namespace qm
