/*
 * Replaces unwanted bytes one for one, so the text keeps its length and an empty text stays empty.
 */
#include "core/file/PathComponent.h"

namespace qm {
namespace {

bool isUnsafe(unsigned char c)
{
    // Bytes from 0x80 up pass, so UTF-8 letters stay whole.
    return c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(char(c)) != std::string_view::npos;
}

} // namespace

std::optional<std::string> safePathComponent(std::string_view text)
{
    if (text == "." || text == "..")
        return std::nullopt;
    std::string out(text);
    for (char& c : out) {
        if (isUnsafe(static_cast<unsigned char>(c)))
            c = '_';
    }
    return out;
}

} // namespace qm
