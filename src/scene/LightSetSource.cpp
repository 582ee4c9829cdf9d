#include "scene/LightSetSource.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "scene/light/LightBounds.h"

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

int32_t lineAt(std::string_view text, size_t position)
{
    position = std::min(position, text.size());
    return 1 + int32_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(position), '\n'));
}

// Keeps the first value out of range as the error, with the line it stands on.
struct RangeReport {
    std::string_view text;
    std::string& error;

    void check(bool within, const char* what, size_t position) const
    {
        if (!within && error.empty())
            error = "line " + std::to_string(lineAt(text, position)) + ": " + what + " out of range";
    }
};

// The position right after the key, searched from the section word on; npos when absent.
size_t findKey(std::string_view text, std::string_view section, std::string_view key)
{
    const size_t s = text.find(section);
    if (s == std::string_view::npos)
        return s;
    const size_t k = text.find(key, s);
    return k == std::string_view::npos ? k : k + key.size();
}

void readColour(const RangeReport& report, std::string_view section, std::string_view key, Vector3& out)
{
    size_t p = findKey(report.text, section, key);
    if (p == std::string_view::npos)
        return;
    out.x = readNumber(report.text, p) / 255.0f;
    out.y = readNumber(report.text, p) / 255.0f;
    out.z = readNumber(report.text, p) / 255.0f;
    report.check(lightColourWithin(out), "colour", p);
}

void readValue(const RangeReport& report, std::string_view section, std::string_view key, float& out)
{
    size_t p = findKey(report.text, section, key);
    if (p == std::string_view::npos)
        return;
    out = readNumber(report.text, p);
    report.check(out <= kMaxLightSetValue, "shadow", p);
}

void readColours(const RangeReport& report, std::string_view section, LightSetColours& set)
{
    static constexpr std::string_view kKeys[LightSetColours::COUNT] = {"global",  "main",     "ambient",
                                                                         "diffuse", "specular", "env"};
    for (int i = 0; i < LightSetColours::COUNT; ++i)
        readColour(report, section, kKeys[i], set.colour[size_t(i)]);
}

} // namespace

void parseLightSetSource(std::string_view source, LightSet& set)
{
    std::string error;
    parseLightSetSource(source, set, error);
}

bool parseLightSetSource(std::string_view source, LightSet& set, std::string& error)
{
    std::string text(source);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    error.clear();
    const RangeReport report{text, error};
    readColours(report, "exterior", set.exterior);
    readColours(report, "interior", set.interior);
    readColour(report, "shadow", "color", set.shadowColour);
    readValue(report, "shadow", "power", set.shadowPower);
    readValue(report, "shadow", "density", set.shadowDensity);
    readValue(report, "shadow", "length", set.shadowLength);
    readValue(report, "shadow", "soft", set.shadowSoftness);
    return error.empty();
}

} // namespace qm
