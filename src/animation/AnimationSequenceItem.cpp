/*
 * Reads and writes one sequence item as a fixed-size record and checks its numbers; both
 * directions must keep the same field order.
 */
#include "animation/AnimationSequenceItem.h"

#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <cmath>

namespace qm {
namespace {

constexpr int32_t kNameField = 128;

} // namespace

void AnimationSequenceItem::read(StreamReader& in)
{
    flags = in.u32();
    name = in.fixedString(kNameField);
    // Flags, name and these 4 bytes put the five doubles at offset 4 + 128 + 4 = 136, and 136 + 40
    // gives kBytes.
    in.skip(4);
    length = readF64(in);
    period = readF64(in);
    start = readF64(in);
    count = readF64(in);
    speed = readF64(in);
}

void AnimationSequenceItem::write(StreamWriter& out) const
{
    out.u32(flags).fixedString(name, kNameField).zeros(4);
    for (double v : {length, period, start, count, speed})
        writeF64(out, v);
}

bool AnimationSequenceItem::playable() const
{
    return !name.empty() && speed > 0.0 && length > 0.0 && std::isfinite(speed) && std::isfinite(length) &&
        std::isfinite(period) && std::isfinite(start) && std::isfinite(count);
}

bool AnimationSequenceItem::bounded() const
{
    // The comparison is negated so that NaN, which fails every comparison, is rejected too.
    for (double v : {length, period, start, count, speed})
        if (!(std::fabs(v) <= kMaxValue))
            return false;
    return true;
}

} // namespace qm
