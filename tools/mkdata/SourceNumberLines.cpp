/*
 * Finds the first line of a source text whose numbers can't be used, before an importer sees the
 * text. badNumberLine picks a line test by the kind of source, and firstRefusedLine runs it over
 * the lines and returns the number of the first one refused. Each test passes the lines it has no
 * rule for, and judges number words with finiteNumberWord. Only the lip-sync test carries state
 * from line to line.
 */
#include "SourceNumberLines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <system_error>
#include <vector>

namespace qm::mkdata {
namespace {

// Words are read as double, so 1e39 parses well but is beyond a float, and this bound refuses it.
constexpr double kFloatBound = std::numeric_limits<float>::max();
// The sky's importer names a finite value out of its range itself.
constexpr double kAnyFinite = std::numeric_limits<double>::max();
// What the engine's lip-sync importer takes as a weight.
constexpr double kLipWeightBound = 1.0e6;

// Compared with a line's whole first word, case included; a line with any other key is passed
// unchecked.
constexpr std::array<std::string_view, 11> kSurfaceNumberKeys = {
    "dynamicFriction", "staticFriction", "Restitution", "spring_spring", "spring_damper", "spring_value",
    "dynamicFrictionV", "staticFrictionV", "dirOfAnysotropyX", "dirOfAnysotropyY", "dirOfAnysotropyZ",
};

// The words of a line, split at blanks, tabs, carriage returns and any of `separators`.
std::vector<std::string_view> lineWords(std::string_view line, std::string_view separators = {})
{
    // The words are views into the line and hold only as long as its text does.
    std::vector<std::string_view> words;
    const auto separates = [&](char c) {
        return c == ' ' || c == '\t' || c == '\r' || separators.find(c) != std::string_view::npos;
    };
    size_t p = 0;
    while (p < line.size()) {
        // A run of separators counts as one, so no word is empty and front() may be called on
        // each. With "," as separator, "fog 1,2, 3" gives fog, 1, 2 and 3.
        while (p < line.size() && separates(line[p]))
            ++p;
        const size_t start = p;
        while (p < line.size() && !separates(line[p]))
            ++p;
        if (p > start)
            words.push_back(line.substr(start, p - start));
    }
    return words;
}

// The size test refuses a key with no number after it, which all_of would accept as an empty
// range, and keeps the start iterator within the vector.
bool allNumbers(const std::vector<std::string_view>& words, size_t first, double bound)
{
    return words.size() > first &&
        std::all_of(words.begin() + std::ptrdiff_t(first), words.end(),
                    [bound](std::string_view w) { return finiteNumberWord(w, bound); });
}

int firstRefusedLine(std::string_view text, const std::function<bool(std::string_view line)>& sound)
{
    int number = 1;
    // With <= an empty last line is tested as well. For "a\nb" the starts are 0 and 2, then 4,
    // which is past the size of 3 and ends the loop.
    for (size_t start = 0; start <= text.size(); ++number) {
        const size_t end = std::min(text.find('\n', start), text.size());
        if (!sound(text.substr(start, end - start)))
            return number;
        start = end + 1;
    }
    return 0;
}

// Every line under a section or subsection is a key and its numbers.
bool skyLine(std::string_view line)
{
    const std::vector<std::string_view> words = lineWords(line, ",");
    if (words.empty() || words[0].front() == '#' || words[0].front() == '[' || words[0].front() == '(')
        return true;
    return allNumbers(words, 1, kAnyFinite);
}

bool surfaceLine(std::string_view line)
{
    const std::vector<std::string_view> words = lineWords(line, "=");
    if (words.empty() || std::find(kSurfaceNumberKeys.begin(), kSurfaceNumberKeys.end(), words[0]) == kSurfaceNumberKeys.end())
        return true;
    // Only the first word after the key has to be a number; what follows it is not looked at.
    return words.size() > 1 && finiteNumberWord(words[1], kFloatBound);
}

bool actionLine(std::string_view line)
{
    const std::vector<std::string_view> words = lineWords(line);
    if (words.empty() || !words[0].starts_with("color."))
        return true;
    return words.size() > 1 && finiteNumberWord(words[1], kFloatBound);
}

// The rows of the [Data] section: tab-separated weights.
int lipLine(std::string_view text)
{
    // Captured by reference, so the section found on one line holds for the lines after it.
    bool inData = false;
    return firstRefusedLine(text, [&inData](std::string_view line) {
        const std::vector<std::string_view> words = lineWords(line);
        if (words.size() == 1 && words[0].front() == '[') {
            std::string section(words[0]);
            // Section names match in any case; the cast is needed because tolower is undefined for
            // negative char values.
            std::transform(section.begin(), section.end(), section.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            // Another single word in brackets changes no section, and inside the data it is
            // refused as not being a number.
            if (section == "[common]" || section == "[channels]" || section == "[data]") {
                inData = section == "[data]";
                return true;
            }
        }
        return !inData || words.empty() || allNumbers(words, 0, kLipWeightBound);
    });
}

} // namespace

bool finiteNumberWord(std::string_view word, double bound)
{
    // from_chars takes no leading plus sign. A lone "+" becomes empty here and is refused below.
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be used up, so "1.5x" fails, and isfinite is needed because from_chars
    // also reads "inf" and "nan".
    return !word.empty() && ec == std::errc() && end == word.data() + word.size() && std::isfinite(value) &&
        std::fabs(value) <= bound;
}

int badNumberLine(std::string_view kind, std::string_view text)
{
    if (kind == "sky")
        return firstRefusedLine(text, skyLine);
    if (kind == "surface")
        return firstRefusedLine(text, surfaceLine);
    if (kind == "actions")
        return firstRefusedLine(text, actionLine);
    if (kind == "lip")
        return lipLine(text);
    return 0;
}

bool reportBadNumberLine(const std::string& input, int line)
{
    if (line == 0)
        return false;
    std::fprintf(stderr, "%s: bad number at line %d\n", input.c_str(), line);
    return true;
}

} // namespace qm::mkdata
