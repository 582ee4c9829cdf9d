/*
 * Moves a cursor by scaled device motion or to a set position, and keeps it within its limits by
 * clamping after either. Reading restores raw values without clamping, so the caller checks finite
 * before using them.
 */
#include "input/InputVirtualPointer.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "input/InputSetup.h"

#include <algorithm>
#include <cmath>

namespace qm {

void InputVirtualPointer::move(float dx, float dy)
{
    if (!active)
        return;
    x += dx * setup_->cursorSpeedX;
    y += dy * setup_->cursorSpeedY;
    clamp();
}

void InputVirtualPointer::set(float newX, float newY)
{
    x = newX;
    y = newY;
    clamp();
}

bool InputVirtualPointer::finite() const
{
    for (float v : {x, y, minX, minY, maxX, maxY})
        if (!std::isfinite(v))
            return false;
    return true;
}

void InputVirtualPointer::resetLimit()
{
    minX = 0.0f;
    minY = 0.0f;
    maxX = 1024.0f;
    maxY = 768.0f;
    clamp();
}

void InputVirtualPointer::clamp()
{
    // With minX 200 and maxX 100, an x of 50 becomes 200 and then 100.
    x = std::max(x, minX);
    y = std::max(y, minY);
    x = std::min(x, maxX);
    y = std::min(y, maxY);
}

void InputVirtualPointer::write(StreamWriter& out) const
{
    // One byte and six floats make kSavedSize, 25; read takes them in this order.
    out.u8(active ? 1 : 0).f32(x).f32(y).f32(minX).f32(minY).f32(maxX).f32(maxY);
}

void InputVirtualPointer::read(StreamReader& in)
{
    active = in.u8() != 0;
    x = in.f32();
    y = in.f32();
    minX = in.f32();
    minY = in.f32();
    maxX = in.f32();
    maxY = in.f32();
}

} // namespace qm
