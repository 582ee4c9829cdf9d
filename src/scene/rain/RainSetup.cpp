/*
 * Moves the rain settings between memory and their fixed-size binary record, and checks the loaded
 * numbers. read and write go through the fields in the same order, which is the stored layout, so
 * a change to one needs the same change in the other and in kStoredSize. read does not judge the
 * values it loads: a caller asks outOfRange before using them.
 */
#include "scene/rain/RainSetup.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/data/SceneFloats.h"

#include <utility>
#include <vector>

namespace qm {

void RainSetup::read(StreamReader& in)
{
    // The whole record must be there before the first field is touched, so a short stream leaves
    // the current values as they were. The size is 27 four-byte values, 108 bytes, plus two names
    // of 128.
    if (!in.fits(1, kStoredSize)) {
        in.fail();
        return;
    }
    cycleLower = in.f32Unchecked();
    cycleUpper = in.f32Unchecked();
    splashFrames = in.i32();
    columnsUsed = in.i32();
    atlasColumns = in.i32();
    splashWidth = in.f32Unchecked();
    splashHeight = in.f32Unchecked();
    unused = in.i32();
    cycleScale = in.i32();
    for (float& v : splashColour)
        v = in.f32Unchecked();
    streakWidth = in.f32Unchecked();
    streakHeight = in.f32Unchecked();
    streakFall = in.f32Unchecked();
    streakFramesPerSecond = in.i32();
    for (float& v : streakColour)
        v = in.f32Unchecked();
    for (float& v : userMin)
        v = in.f32Unchecked();
    for (float& v : userMax)
        v = in.f32Unchecked();
    splashTexture = in.fixedString(kNameSize);
    streakTexture = in.fixedString(kNameSize);
}

// Covers the float fields only; null says nothing about the integers or the names. The first bad
// group wins, and the result points to a string literal, so it needs no freeing.
const char* RainSetup::outOfRange() const
{
    const std::pair<const char*, std::vector<float>> groups[] = {
        {"cycle", {cycleLower, cycleUpper}},
        {"splash", {splashWidth, splashHeight, splashColour[0], splashColour[1], splashColour[2], splashColour[3]}},
        {"streak", {streakWidth, streakHeight, streakFall, streakColour[0], streakColour[1], streakColour[2],
                    streakColour[3]}},
        {"user bounds", {userMin[0], userMin[1], userMin[2], userMax[0], userMax[1], userMax[2]}},
    };
    for (const auto& [what, values] : groups)
        for (float v : values)
            if (!withinScene(v))
                return what;
    return nullptr;
}

void RainSetup::write(StreamWriter& out) const
{
    out.f32(cycleLower).f32(cycleUpper).i32(splashFrames).i32(columnsUsed).i32(atlasColumns);
    out.f32(splashWidth).f32(splashHeight).i32(unused).i32(cycleScale);
    for (float v : splashColour)
        out.f32(v);
    out.f32(streakWidth).f32(streakHeight).f32(streakFall).i32(streakFramesPerSecond);
    for (float v : streakColour)
        out.f32(v);
    for (float v : userMin)
        out.f32(v);
    for (float v : userMax)
        out.f32(v);
    out.fixedString(splashTexture, kNameSize).fixedString(streakTexture, kNameSize);
}

} // namespace qm
