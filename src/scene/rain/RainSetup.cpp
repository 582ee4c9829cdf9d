#include "scene/rain/RainSetup.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

void RainSetup::read(StreamReader& in)
{
    if (!in.fits(1, kStoredSize)) {
        in.fail();
        return;
    }
    cycleLower = in.f32();
    cycleUpper = in.f32();
    splashFrames = in.i32();
    columnsUsed = in.i32();
    atlasColumns = in.i32();
    splashWidth = in.f32();
    splashHeight = in.f32();
    unused = in.i32();
    cycleScale = in.i32();
    for (float& v : splashColour)
        v = in.f32();
    streakWidth = in.f32();
    streakHeight = in.f32();
    streakFall = in.f32();
    streakFramesPerSecond = in.i32();
    for (float& v : streakColour)
        v = in.f32();
    for (float& v : userMin)
        v = in.f32();
    for (float& v : userMax)
        v = in.f32();
    splashTexture = in.fixedString(kNameSize);
    streakTexture = in.fixedString(kNameSize);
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
