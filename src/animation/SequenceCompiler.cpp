/*
 * Turns an animation text such as &0.5[x0.25 -walk x2,1.5] into sequence items. One position moves
 * through the text: each element reads its parts in order, and the helpers skip blanks and leave
 * the position at the next part. The animation lookup then adds the length before the item is
 * stored. The first error ends the run; fail prints its message with a caret under the position.
 */
#include "animation/SequenceCompiler.h"

#include "animation/KzAnimData.h"
#include "animation/SequenceLexer.h"
#include "core/log/Log.h"
#include "core/text/FixedText.h"
#include "core/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace qm {
namespace {

constexpr size_t kReportSize = 2048;

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

} // namespace

bool SequenceCompiler::run()
{
    if (skipBlanks(text_, 0) < 0)
        return Log::systemError("Expected animation sequence, but found empty string");
    // A negative position means only blanks are left, which ends the run well once an element has
    // been read.
    for (pos_ = skipBlanks(text_, 0); pos_ >= 0; pos_ = skipBlanks(text_, pos_)) {
        if (!element())
            return false;
    }
    return true;
}

bool SequenceCompiler::element()
{
    // The mark belongs to the whole sequence, whichever element carries it.
    if (text_[size_t(pos_)] == '&') {
        sequence_.flags |= AnimationSequence::BACKGROUND;
        pos_ = skipBlanks(text_, pos_ + 1);
    }
    AnimationSequenceItem item;
    double period = -1.0;
    if (startsNumber(text_, pos_)) {
        const std::optional<Number> n = number();
        if (!n)
            return false;
        if (n->x)
            return fail("[x] prefix not supported for blending period");
        period = n->value;
    }
    if (!expect('['))
        return false;
    item.start = 0.0;
    if (startsNumber(text_, skipBlanks(text_, pos_))) {
        const std::optional<Number> n = number();
        if (!n)
            return false;
        // x0.25 gives a start of 0.25 marked START_FRACTION; a plain 0.25 leaves the mark off.
        item.start = n->value;
        item.flags |= n->x ? AnimationSequenceItem::START_FRACTION : 0u;
    }
    if (!name(item.name))
        return false;
    // Without a written count the item plays once; x2 gives two plays, while a plain 2 keeps the
    // value but clears COUNT_PLAYS.
    item.count = 1.0;
    item.flags |= AnimationSequenceItem::COUNT_PLAYS;
    if (startsNumber(text_, pos_)) {
        const std::optional<Number> n = number();
        if (!n)
            return false;
        item.count = n->value;
        item.flags = n->x ? item.flags : item.flags & ~uint32_t(AnimationSequenceItem::COUNT_PLAYS);
    }
    item.speed = 1.0;
    if (pos_ >= 0 && text_[size_t(pos_)] == ',') {
        ++pos_;
        const std::optional<Number> n = number();
        if (!n)
            return false;
        if (n->x)
            return fail("[x] prefix not supported for animation speed");
        // Number texts hold no minus sign, so the value this turns away is zero.
        if (!(n->value > 0.0))
            return fail("speed value must be more than 0");
        item.speed = n->value;
    }
    if (!expect(']'))
        return false;
    // A negative period can only mean that none was written, which gives 1; a written 0 stays 0.
    item.period = period < 0.0 ? 1.0 : period;
    // The dash must go before the lookup, which needs the bare name: -walk is looked up as walk.
    if (item.name.starts_with('-')) {
        item.flags |= AnimationSequenceItem::REVERSE;
        item.name.erase(0, 1);
    }
    if (!describe(item))
        return false;
    // Items stored before a failing element remain in the sequence, so callers must go by the
    // result of run.
    sequence_.items.push_back(item);
    return true;
}

// ["x"] digits and dots, with the blanks around them.
std::optional<SequenceCompiler::Number> SequenceCompiler::number()
{
    pos_ = skipBlanks(text_, pos_);
    if (pos_ < 0)
        return fail("Unexpected EOL: Await for float"), std::nullopt;
    Number n;
    if (text_[size_t(pos_)] == 'x') {
        n.x = true;
        ++pos_;
    }
    const size_t first = size_t(pos_);
    size_t end = first;
    while (end < text_.size() && isNumberChar(text_[end]))
        ++end;
    pos_ = int32_t(end);
    // A number may not be the last thing in the text, since at least a bracket must follow it.
    if (end >= text_.size())
        return fail("Unexpected EOL: Await for float end"), std::nullopt;
    n.value = parseFloat(text_.substr(first, end - first));
    if (!std::isfinite(n.value))
        return fail("Number out of range"), std::nullopt;
    pos_ = skipBlanks(text_, pos_);
    if (pos_ < 0)
        return fail("Unexpected EOL"), std::nullopt;
    return n;
}

// Anything up to a space, "]" or the "," before a speed; line breaks belong to the name.
bool SequenceCompiler::name(std::string& out)
{
    pos_ = skipBlanks(text_, pos_);
    if (pos_ < 0)
        return fail("Unexpected EOL at: Await for text");
    size_t end = size_t(pos_);
    while (end < text_.size() && text_[end] != ' ' && text_[end] != ']' && text_[end] != ',')
        ++end;
    out = fixedText(text_.substr(size_t(pos_), end - size_t(pos_)));
    pos_ = int32_t(end);
    if (end >= text_.size())
        return fail("Unexpected EOL : Await for text end");
    pos_ = skipBlanks(text_, pos_);
    if (pos_ < 0)
        return fail("Unexpected EOL");
    return true;
}

// A text that ends where the symbol should stand fails without a report.
bool SequenceCompiler::expect(char symbol)
{
    const int32_t at = expectSymbol(text_, pos_, symbol, false);
    if (at < 0) {
        // Moves past blanks so that the caret points at what stood in the symbol's place.
        pos_ = skipBlanks(text_, pos_);
        return pos_ >= 0 ? fail("Expected symbol '%c'", symbol) : false;
    }
    pos_ = at + 1;
    return true;
}

bool SequenceCompiler::describe(AnimationSequenceItem& item)
{
    const std::optional<AnimationFacts> facts = lookup_ ? lookup_(item.name) : std::nullopt;
    if (!facts)
        return fail("Animation stack compiler: Can't load animation [%s] data", item.name.c_str());
    // 50 frames of 0.04 seconds make a length of 2 seconds.
    item.length = double(facts->frameCount) * KzAnimData::kFrameTime;
    if (facts->loops)
        item.flags |= AnimationSequenceItem::LOOPS;
    // An animation of no frames fails without a report.
    return item.length > 0.0;
}

bool SequenceCompiler::fail(const char* format, ...)
{
    // Longer messages are cut to 2047 characters and the closing zero.
    char message[kReportSize] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Log::systemError("%s", message);
    Log::info("%.*s", int(text_.size()), text_.data());
    // A negative position puts the caret just after the text. The cap keeps the blanks and the
    // caret within the report size.
    const size_t offset = std::min(pos_ < 0 ? text_.size() : size_t(pos_), kReportSize - 2);
    Log::info("%s^", std::string(offset, ' ').c_str());
    return false;
}

} // namespace qm
