#include "core/text/Numbers.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>

namespace qm {
namespace {

// Turns the comma into a point; false for a text parseFloat refuses.
bool normalizeNumber(std::string_view text, std::string& out)
{
    int commas = 0;
    int points = 0;
    out.assign(text);
    for (char& c : out) {
        if (c == ',') {
            c = '.';
            ++commas;
        } else if (c == '.') {
            ++points;
        } else if ((c < '0' || c > '9') && c != '-') {
            return false;
        }
    }
    return commas <= 1 && points <= 1;
}

// atof's reading of the leading number (no blanks or exponent can occur here).
double readLeadingNumber(const std::string& text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (ec == std::errc::invalid_argument)
        return 0.0;
    if (ec == std::errc::result_out_of_range) {
        const bool negative = text[0] == '-';
        // Without an exponent only overflow has integer digits other than zero.
        const size_t dot = text.find('.');
        const std::string_view whole = std::string_view(text).substr(0, dot);
        const bool overflow = whole.find_first_of("123456789") != std::string_view::npos;
        const double magnitude = overflow ? HUGE_VAL : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return value;
}

} // namespace

float parseFloat(std::string_view text)
{
    std::string converted;
    if (!normalizeNumber(text, converted))
        return kNoNumber;
    return static_cast<float>(readLeadingNumber(converted));
}

int32_t parseInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kLimit);
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<int32_t>(value);
}

std::string formatFixed(double value, int decimals)
{
    char buffer[400]; // the longest double in fixed notation, with its decimals
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buffer, ptr);
}

} // namespace qm
