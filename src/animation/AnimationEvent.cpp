/*
 * Turns event lines into frame-triggered events and stores them as fixed-size records.
 * parseAnimationEvents cuts the text at line feeds, and parseLine gives no value for a line it
 * rejects.
 */
#include "animation/AnimationEvent.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace qm {
namespace {

// With the two 32-bit frames this makes 128 + 4 + 4 = 136 bytes, the value of kBytes.
constexpr int32_t kTextField = 128;
constexpr size_t kTextMax = 127;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Characters of an event text: above the space and below 128 (bytes compared signed).
bool isTextChar(char c)
{
    // The space itself passes. A byte such as 0xE9 is negative when signed and ends the text, as
    // does a carriage return.
    return static_cast<signed char>(c) >= ' ';
}

// One or more digits at pos, saturated to the largest frame.
std::optional<int32_t> readNumber(std::string_view line, size_t& pos)
{
    const size_t first = pos;
    int64_t value = 0;
    // Capping after each digit keeps the next multiplication by ten far inside 64 bits, however
    // long the number is.
    for (; pos < line.size() && isDigit(line[pos]); ++pos)
        value = std::min<int64_t>(value * 10 + (line[pos] - '0'), std::numeric_limits<int32_t>::max());
    if (pos == first)
        return std::nullopt;
    return int32_t(value);
}

std::optional<AnimationEvent> parseLine(std::string_view line)
{
    size_t pos = 0;
    const std::optional<int32_t> enter = readNumber(line, pos);
    if (!enter || line.substr(pos, 2) != "..")
        return std::nullopt;
    pos += 2;
    const std::optional<int32_t> leave = readNumber(line, pos);
    // "12..20 a=b" gives 12, 20 and "a=b"; a second space before the text rejects the line.
    if (!leave || pos + 1 >= line.size() || line[pos] != ' ' || !isTextChar(line[pos + 1]) || line[pos + 1] == ' ')
        return std::nullopt;
    size_t end = pos + 1;
    while (end < line.size() && isTextChar(line[end]))
        ++end;
    AnimationEvent event;
    event.enter = *enter;
    event.leave = *leave;
    event.text = std::string(line.substr(pos + 1, std::min(end - pos - 1, kTextMax)));
    return event;
}

} // namespace

void AnimationEvent::read(StreamReader& in)
{
    text = in.fixedString(kTextField);
    enter = in.i32();
    leave = in.i32();
}

void AnimationEvent::write(StreamWriter& out) const
{
    out.fixedString(text, kTextField).i32(enter).i32(leave);
}

void parseAnimationEvents(std::string_view text, std::vector<AnimationEvent>& events)
{
    // Text after the last line feed is never parsed.
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        if (std::optional<AnimationEvent> event = parseLine(text.substr(0, end)))
            events.push_back(*event);
        text.remove_prefix(end + 1);
    }
}

} // namespace qm
