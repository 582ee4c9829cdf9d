/*
 * Runs a fade envelope on one clock, elapsed, which update advances by the frame time while the
 * envelope is active. beginFadeIn and beginFadeOut place their fades on that clock through start
 * and end, and update picks the fade that applies; a negative end means no fade-out is scheduled.
 * Each successful begin call also fills the levels of the opposite fade, so that both describe the
 * same values.
 */
#include "core/fade/BlenderHeader.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"

namespace qm {

namespace {

// Logs the refusal of a negative time or fade length.
bool timesValid(double time, double seconds, const char* timeMessage, const char* lengthMessage)
{
    if (time < 0.0)
        return Log::error("%s", timeMessage);
    if (seconds < 0.0)
        return Log::error("%s", lengthMessage);
    return true;
}

} // namespace

void BlenderHeader::takeZeroCoefficientAsOne()
{
    if (coefficient == 0.0f)
        coefficient = 1.0f;
}

bool BlenderHeader::beginFadeIn(double startTime, double seconds)
{
    start = startTime;
    if (!timesValid(startTime, seconds, "BlenderHeader: start must be more than 0",
                    "BlenderHeader: start blend must be positive or zero"))
        return false;
    // Zero must be replaced before set, which divides by the coefficient.
    takeZeroCoefficientAsOne();
    const float current = active ? value : low;
    if (!fadeIn.set(coefficient, current, high, seconds)) {
        return false;
    }
    // Kept as complements, like all fadeOut levels: a high of 1 and a current value of 0.25 give
    // from 0 and to 0.75.
    fadeOut.from = 1.0f - high;
    fadeOut.to = 1.0f - current;
    end = -1.0;
    return true;
}

bool BlenderHeader::beginFadeOut(double endTime, double seconds)
{
    // On an active envelope with elapsed at 3, an endTime of 2 gives an end of 5.
    end = endTime + (active ? elapsed : 0.0);
    if (!timesValid(end, seconds, "BlenderHeader: end must be more than 0",
                    "BlenderHeader: end blend must be positive or zero"))
        return false;
    takeZeroCoefficientAsOne();
    const float current = active ? value : high;
    if (!fadeOut.set(coefficient, 1.0f - current, 1.0f - low, seconds)) {
        return false;
    }
    fadeIn.from = low;
    fadeIn.to = current;
    if (active) {
        // With a negative start, update holds the level reached now until end instead of following
        // the fade-in.
        start = -1.0;
    }
    return true;
}

void BlenderHeader::restart()
{
    // The present value becomes the new low, which a later fade-out then returns to.
    if (active && value != 0.0f) {
        low = value;
    }
    elapsed = 0.0;
    active = true;
}

void BlenderHeader::update(double frameTime)
{
    if (!active) {
        return;
    }
    const float entryValue = value;
    elapsed += frameTime;
    if (elapsed < start) {
        value = 0.0f;
        return;
    }
    if (end < 0.0) {
        value = fadeIn.levelAt(elapsed - start);
        return;
    }
    if (elapsed < end || entryValue == 0.0f) {
        // One minus fadeOut.from is the level the fade-out will leave from. An envelope whose
        // value was 0 takes this path even past end, so it gets a level before it fades out.
        value = start < 0.0 ? 1.0f - fadeOut.from : fadeIn.levelAt(elapsed - start);
        return;
    }
    applyFadeOut();
}

// This frame's value is still computed when the envelope deactivates. A frame that lands
// exactly on the fade's end deactivates too: left active, its value (0 when fading out to
// a low of 0) would make the next frame jump back to the level before the fade.
void BlenderHeader::applyFadeOut()
{
    // One over the rate is the fade's length: end 5 and rate 0.5 deactivate at 7. An instant fade
    // has rate -1, so its limit lies before end and the first frame here deactivates.
    if (elapsed >= end + 1.0 / fadeOut.rate) {
        active = false;
    }
    value = 1.0f - fadeOut.levelAt(elapsed - end);
}

bool BlenderHeader::run()
{
    if (active && value != 0.0f) {
        return false;
    }
    elapsed = 0.0;
    active = true;
    value = 0.0f;
    return true;
}

void BlenderHeader::stop()
{
    active = false;
    value = 0.0f;
}

int32_t BlenderHeader::write(DataStream& stream) const
{
    StreamWriter out(stream);
    fadeIn.write(out);
    fadeOut.write(out);
    out.f32(value).boolean(active);
    writeF64(out, start);
    writeF64(out, end);
    writeF64(out, elapsed);
    out.f32(low).f32(high).f32(coefficient);
    return out.result();
}

int32_t BlenderHeader::read(DataStream& stream)
{
    StreamReader in(stream);
    // The order must match write. The sizes add up to kStreamSize: 20 + 20 for the fades, 4 + 1,
    // 24 for the times and 12 for the last three floats.
    fadeIn.read(in);
    fadeOut.read(in);
    value = in.f32();
    active = in.boolean();
    start = readF64(in);
    end = readF64(in);
    elapsed = readF64(in);
    low = in.f32();
    high = in.f32();
    coefficient = in.f32();
    return in.ok() ? kStreamSize : -1;
}

} // namespace qm
