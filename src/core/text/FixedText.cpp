/*
 * Cuts text to fit fixed-size, zero-terminated buffers. The copy functions and fixedText share
 * cut(), so they keep the same characters for the same size.
 */
#include "core/text/FixedText.h"

#include <cstring>

namespace qm {
namespace {

// size must be at least 1: with 0, size - 1 would wrap round and cut nothing.
std::string_view cut(std::string_view text, size_t size)
{
    text = text.substr(0, text.find('\0'));
    return text.substr(0, size - 1);
}

template <size_t N>
void copyFixed(std::string_view text, char (&out)[N])
{
    std::memset(out, 0, N);
    const std::string_view kept = cut(text, N);
    if (!kept.empty()) // an empty view may have no data at all
        std::memcpy(out, kept.data(), kept.size());
}

} // namespace

void copyName128(std::string_view text, char (&out)[kNameSize])
{
    copyFixed(text, out);
}

void copyText1024(char (&out)[kTextSize], std::string_view text)
{
    copyFixed(text, out);
}

std::string fixedText(std::string_view text, size_t size)
{
    return size == 0 ? std::string() : std::string(cut(text, size));
}

std::string_view trimSpaces(std::string_view text)
{
    if (text.size() <= 1)
        return text;
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // For "  ab " first is 2 and the last is 3, so 3 - 2 + 1 = 2 characters stay.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace qm
