/*
 * Turns the text form of a morph track into frames of shape weights. The text is cut into lines,
 * each line is lowercased, and the last section heading seen decides how a line is read: as sample
 * rate, column name or row of weights. TrackImport carries that state from line to line, so the
 * channel names have to come before the rows they describe. The result is written only after the
 * whole text has been accepted.
 */
#include "model/KzMorphAnimationDataInstance.h"

#include "core/log/Log.h"
#include "core/stream/DataValueBound.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace qm {

namespace {

constexpr size_t kMaxSource = 1024 * 1024;

enum class Section { None, Common, Channels, Data };

// Text past 1 MiB or past the first zero byte is dropped, not rejected. The loop runs one step
// beyond the end so that a last line without a break is kept: "a\r\nb" gives "a" and "b", while
// "a\n" gives "a" and an empty line.
std::vector<std::string> sourceLines(std::string_view text)
{
    text = text.substr(0, std::min(text.size(), kMaxSource));
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    std::vector<std::string> lines;
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(begin, i - begin));
            // "\r\n" ends one line
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
                ++i;
            begin = i + 1;
        }
    }
    return lines;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool startsWith(const std::string& text, std::string_view key)
{
    return text.compare(0, key.size(), key) == 0;
}

// The line must already have matched a key of this length, otherwise the pointer could pass its
// end. Text that is no number gives 0.
int32_t numberAfter(const std::string& line, size_t keyLength)
{
    return int32_t(std::strtol(line.c_str() + keyLength, nullptr, 10));
}

struct TrackImport {
    Section section = Section::None;
    int32_t numerator = 22050;
    int32_t denominator = 256;
    // The data column of each shape in kMorphShapes order; -1 means no column, and such a shape
    // keeps weight 0 in every frame.
    std::array<int32_t, 8> columns{-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t column = -1;

    bool channel(const std::string& line, int32_t index)
    {
        // Counts names that match no shape too, because their columns still take up a place in the
        // data rows.
        ++column;
        for (size_t s = 0; s < columns.size(); ++s) {
            if (line != lower(kMorphShapes[s]))
                continue;
            if (columns[s] >= 0)
                return Log::error("Channel [%s] defined twice at line %i", kMorphShapes[s], index);
            columns[s] = column;
        }
        return true;
    }

    void data(const std::string& line, std::vector<MorphFrame>& frames) const
    {
        MorphFrame& frame = frames.emplace_back(MorphFrame{});
        size_t begin = 0;
        // The <= lets an empty field after a trailing tab count as a column with value 0.
        for (int32_t field = 0; begin <= line.size(); ++field) {
            const size_t tab = std::min(line.find('\t', begin), line.size());
            float value = std::strtof(line.substr(begin, tab - begin).c_str(), nullptr);
            // A weight that is not finite or beyond ±1e6 counts as text that is no number: 0.
            if (!dataValueInBounds(value))
                value = 0.0f;
            for (size_t s = 0; s < columns.size(); ++s)
                if (columns[s] == field)
                    frame[s] = value;
            begin = tab + 1;
        }
    }
};

} // namespace

bool importMorphTrack(std::string_view text, KzMorphAnimationDataInstance& out)
{
    TrackImport track;
    std::vector<MorphFrame> frames;
    const std::vector<std::string> lines = sourceLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lower(lines[i]);
        if (line == "[common]" || line == "[channels]" || line == "[data]") {
            track.section = line == "[common]" ? Section::Common
                : line == "[channels]"         ? Section::Channels
                                               : Section::Data;
            continue;
        }
        switch (track.section) {
        case Section::None:
            if (!line.empty())
                return Log::error("Unexpected line [%i] value [%s] Expected paragraph", int32_t(i), lines[i].c_str());
            break;
        case Section::Common:
            if (startsWith(line, "samplespersecnumerator"))
                track.numerator = numberAfter(line, 22);
            else if (startsWith(line, "samplespersecdenominator"))
                track.denominator = numberAfter(line, 24);
            break;
        case Section::Channels:
            if (!line.empty() && !track.channel(line, int32_t(i)))
                return false;
            break;
        case Section::Data:
            if (!line.empty())
                track.data(line, frames);
            break;
        }
    }
    const double n = double(frames.size());
    out.frames = std::move(frames);
    out.inverseFrameCount = n > 0 ? 1.0 / n : 0.0;
    // Tracks per second: 100 frames at the default 22050 / 256 = 86.13 frames a second give
    // 0.8613, a length of about 1.16 seconds. No frames or a zero denominator give 0 instead of a
    // division by zero.
    out.inverseDuration = n > 0 && track.denominator != 0 ? (double(track.numerator) / track.denominator) / n : 0.0;
    return true;
}

} // namespace qm
