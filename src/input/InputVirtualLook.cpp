/*
 * Adds up scaled look motion while active, until the sums are cleared, and streams them.
 */
#include "input/InputVirtualLook.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "input/InputSetup.h"

namespace qm {

void InputVirtualLook::add(float x, float y)
{
    if (!active)
        return;
    dx += x * setup_->lookSpeedX;
    dy += (setup_->invertY != 0 ? -1.0f : 1.0f) * setup_->lookSpeedY * y;
}

void InputVirtualLook::addWheel(float z)
{
    if (active)
        dz += z * setup_->wheelSpeed;
}

void InputVirtualLook::write(StreamWriter& out) const
{
    // One byte and three floats make the 13 bytes of kSavedSize; read must keep this order.
    out.u8(active ? 1 : 0).f32(dx).f32(dy).f32(dz);
}

void InputVirtualLook::read(StreamReader& in)
{
    active = in.u8() != 0;
    dx = in.f32();
    dy = in.f32();
    dz = in.f32();
}

} // namespace qm
