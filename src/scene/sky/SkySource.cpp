#include "scene/sky/SkySource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "core/log/Log.h"
#include "scene/sky/SkyBounds.h"

namespace qm {
namespace {

constexpr const char* kTimes[4] = {"morning", "day", "evening", "nighttime"};
constexpr const char* kWeathers[4] = {"clear", "clouds", "rain", "fog"};
constexpr float kByteToUnit = 0.003921569f;
constexpr size_t npos = std::string_view::npos;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool endsNumber(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == ',';
}

// The character at p is never part of the number: the number begins at the first digit
// after it and runs to the next blank, tab, carriage return or comma, where p is left.
// A number too large for a float reads as an infinity, which no value may hold.
float readNumber(std::string_view text, size_t& p)
{
    while (p + 1 < text.size() && !isDigit(text[p + 1]))
        ++p;
    if (p + 1 >= text.size()) {
        p = text.size();
        return 0.0f;
    }
    const size_t start = p + 1;
    size_t end = start;
    while (end < text.size() && !endsNumber(text[end]))
        ++end;
    p = end;
    double value = 0.0;
    if (std::from_chars(text.data() + start, text.data() + end, value).ec == std::errc::result_out_of_range)
        return HUGE_VALF;
    return float(value);
}

int32_t lineAt(std::string_view text, size_t position)
{
    position = std::min(position, text.size());
    return 1 + int32_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(position), '\n'));
}

struct SkyKeyReader {
    std::string_view text;
    const char* name;
    int time;
    int weather;
    std::string& error;

    // Stores the value read last; the first value out of range is the error, on the line
    // where its number began (the number may run on past its line's end).
    void store(SkyEntry& entry, int32_t index, float value, size_t p) const
    {
        if (!skyValueWithin(index, value) && error.empty()) {
            size_t start = std::min(p, text.size());
            while (start > 0 && !endsNumber(text[start - 1]))
                --start;
            error = "line " + std::to_string(lineAt(text, start)) + ": " + skyValueKey(index) + " out of range";
        }
        entry[index] = value;
    }

    // Right after the key in this entry's subsection (or a later one); npos when absent.
    size_t find(std::string_view key) const
    {
        const std::string section = std::string("[") + kTimes[time] + "]";
        const std::string subsection = std::string("(") + kWeathers[weather] + ")";
        size_t at = text.find(section);
        if (at != npos)
            at = text.find(subsection, at);
        if (at != npos)
            at = text.find(key, at);
        return at == npos ? npos : at + key.size();
    }

    void colour(std::string_view key, SkyEntry& entry, int32_t first) const
    {
        size_t p = find(key);
        if (p == npos)
            return;
        for (int32_t i = 0; i < 3; ++i) {
            const float value = readNumber(text, p) * kByteToUnit;
            store(entry, first + i, value, p);
        }
    }

    // Value n of a comma-separated list: the key is found again and the values before
    // it are read and dropped.
    float listValue(std::string_view key, int32_t n, size_t& p) const
    {
        float value = readNumber(text, p);
        for (int32_t k = 1; k <= n; ++k) {
            if (text.find(',', p) == npos) {
                Log::error("Sky [%s]: Expected %i arg for [%.*s] (%s:%s)", name, int(k + 1), int(key.size()),
                           key.data(), kWeathers[weather], kTimes[time]);
                return 0.0f;
            }
            ++p;
            value = readNumber(text, p);
        }
        return value;
    }

    void list(std::string_view key, SkyEntry& entry, int32_t first, int32_t count) const
    {
        for (int32_t n = 0; n < count; ++n) {
            size_t p = find(key);
            if (p != npos) {
                const float value = listValue(key, n, p);
                store(entry, first + n, value, p);
            }
        }
    }

    void single(std::string_view key, SkyEntry& entry, int32_t index) const
    {
        size_t p = find(key);
        if (p != npos) {
            const float value = readNumber(text, p);
            store(entry, index, value, p);
        }
    }
};

} // namespace

bool parseSkySource(std::string_view source, const char* name, KzSkyDataInstance& sky, std::string& error)
{
    error.clear();
    std::string text(source);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    for (int time = 0; time < 4; ++time) {
        for (int weather = 0; weather < 4; ++weather) {
            const SkyKeyReader keys{text, name, time, weather, error};
            SkyEntry& entry = sky.entries[size_t(time * 4 + weather)];
            keys.list("deph", entry, SkyEntry::DEPH, 4);
            keys.list("bloom", entry, SkyEntry::BLOOM, 3);
            keys.colour("horizontcolor", entry, SkyEntry::HORIZON_COLOR);
            keys.list("fogtime", entry, SkyEntry::FOG_TIME, 2);
            keys.single("skyfog", entry, SkyEntry::SKY_FOG);
            keys.colour("skycolor", entry, SkyEntry::SKY_COLOR);
            keys.colour("starscolor", entry, SkyEntry::STARS_COLOR);
            keys.colour("cloudscolor", entry, SkyEntry::CLOUDS_COLOR);
            keys.single("cloudsspeed", entry, SkyEntry::CLOUDS_SPEED);
        }
    }
    return error.empty();
}

} // namespace qm
