/*
 * Scans the sequence text by plain offsets, with no state kept between calls, so a caller passes
 * each result on as its next position.
 */
#include "animation/SequenceLexer.h"

#include "core/log/Log.h"

namespace qm {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool inside(std::string_view text, int32_t pos)
{
    return pos >= 0 && size_t(pos) < text.size();
}

} // namespace

int32_t skipBlanks(std::string_view text, int32_t pos)
{
    // An end-of-text result can be passed straight back in and stays -1.
    if (pos < 0)
        return -1;
    while (inside(text, pos) && isBlank(text[size_t(pos)]))
        ++pos;
    return inside(text, pos) ? pos : -1;
}

int32_t expectSymbol(std::string_view text, int32_t pos, char symbol, bool report)
{
    pos = skipBlanks(text, pos);
    if (pos < 0)
        return -1;
    if (text[size_t(pos)] == symbol)
        return pos;
    if (report)
        Log::systemError("Expected symbol '%c'", symbol);
    return -1;
}

bool startsNumber(std::string_view text, int32_t pos)
{
    if (!inside(text, pos))
        return false;
    const char c = text[size_t(pos)];
    // "x12" starts a number, but "x]" does not, so a name may begin with x.
    return isDigit(c) || (c == 'x' && inside(text, pos + 1) && isDigit(text[size_t(pos) + 1]));
}

} // namespace qm
