#include "scene/LightSetSource.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace qm {
namespace {

bool startsNumber(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == ',';
}

bool endsNumber(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

// The float the collected digits, points and commas begin with, a comma read as a point:
// "255,128,0" gives 255.128, "1.2.3" 1.2, "3.." 3. Never negative, never a marker.
float leadingNumber(std::string collected)
{
    for (char& c : collected)
        if (c == ',')
            c = '.';
    size_t end = 0;
    while (end < collected.size() && collected[end] >= '0' && collected[end] <= '9')
        ++end;
    if (end < collected.size() && collected[end] == '.') {
        ++end;
        while (end < collected.size() && collected[end] >= '0' && collected[end] <= '9')
            ++end;
    }
    double value = 0.0;
    const char* first = collected.data();
    const auto [ptr, ec] = std::from_chars(first, first + end, value, std::chars_format::fixed);
    if (ec == std::errc::result_out_of_range)
        return std::numeric_limits<float>::max();
    if (ec != std::errc{})
        return 0.0f;
    return float(std::min(value, double(std::numeric_limits<float>::max())));
}

// Skips to the first digit, point or comma, then collects those characters (skipping
// others, so a minus sign is never taken) until a blank or line break ends the number.
float readNumber(std::string_view text, size_t& p)
{
    while (p < text.size() && !startsNumber(text[p]))
        ++p;
    std::string collected;
    while (p < text.size() && !endsNumber(text[p])) {
        if (startsNumber(text[p]))
            collected += text[p];
        ++p;
    }
    return leadingNumber(collected);
}

// The position right after the key, searched from the section word on; npos when absent.
size_t findKey(std::string_view text, std::string_view section, std::string_view key)
{
    const size_t s = text.find(section);
    if (s == std::string_view::npos)
        return s;
    const size_t k = text.find(key, s);
    return k == std::string_view::npos ? k : k + key.size();
}

void readColour(std::string_view text, std::string_view section, std::string_view key, Vector3& out)
{
    size_t p = findKey(text, section, key);
    if (p == std::string_view::npos)
        return;
    out.x = readNumber(text, p) / 255.0f;
    out.y = readNumber(text, p) / 255.0f;
    out.z = readNumber(text, p) / 255.0f;
}

void readValue(std::string_view text, std::string_view section, std::string_view key, float& out)
{
    size_t p = findKey(text, section, key);
    if (p != std::string_view::npos)
        out = readNumber(text, p);
}

void readColours(std::string_view text, std::string_view section, LightSetColours& set)
{
    static constexpr std::string_view kKeys[LightSetColours::COUNT] = {"global",  "main",     "ambient",
                                                                         "diffuse", "specular", "env"};
    for (int i = 0; i < LightSetColours::COUNT; ++i)
        readColour(text, section, kKeys[i], set.colour[size_t(i)]);
}

} // namespace

void parseLightSetSource(std::string_view source, LightSet& set)
{
    std::string text(source);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    readColours(text, "exterior", set.exterior);
    readColours(text, "interior", set.interior);
    readColour(text, "shadow", "color", set.shadowColour);
    readValue(text, "shadow", "power", set.shadowPower);
    readValue(text, "shadow", "density", set.shadowDensity);
    readValue(text, "shadow", "length", set.shadowLength);
    readValue(text, "shadow", "soft", set.shadowSoftness);
}

} // namespace qm
