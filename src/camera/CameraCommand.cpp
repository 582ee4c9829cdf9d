/*
 * Turns one shot into its fixed 720-byte stream record and back. The writer and the reader walk
 * the fields in the same order, so a change to one needs the same change in the other and in
 * kRecordSize. A link takes 260 bytes: two 128-byte names and a float. Reading reports trouble
 * through the reader's failed state, which the caller has to check.
 */
#include "camera/CameraCommand.h"

#include "core/stream/DataValueBound.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>
#include <iterator>

namespace qm {

namespace {

void writeLink(StreamWriter& out, const CameraLink& link)
{
    out.bytes(link.object, CameraLink::kNameSize).bytes(link.bone, CameraLink::kNameSize).f32(link.value);
}

// A stored name keeps at most 127 characters.
void readName(StreamReader& in, char* name, int32_t size)
{
    in.bytes(name, size);
    name[size - 1] = '\0';
}

void readLink(StreamReader& in, CameraLink& link)
{
    readName(in, link.object, CameraLink::kNameSize);
    readName(in, link.bone, CameraLink::kNameSize);
    link.value = in.f32();
}

// Beyond ±1e6 (metres, degrees, seconds) a shot's pose or blend overflows what the view and
// the camera's clock compute from it.
bool inBounds(const CameraCommand& c)
{
    // Holds the command's float fields; a new one belongs here too, or it is loaded unchecked.
    const float values[] = {c.hold,          c.shake[0].amplitude, c.shake[0].second, c.shake[1].amplitude,
                            c.shake[1].second, c.shake[2].amplitude, c.shake[2].second, c.blend,
                            c.coefficient,     c.target.value,      c.centre.value,    c.yaw,
                            c.pitch,           c.twist,             c.zoom,            c.panX,
                            c.panY};
    return std::all_of(std::begin(values), std::end(values), dataValueInBounds);
}

} // namespace

void CameraCommand::write(StreamWriter& out) const
{
    // Two zero bytes round the two flag bytes up to a word. The record is then 4 + 128 + 8 + 24 +
    // 12 + 2 * 260 + 24 = 720 bytes.
    out.u8(flags).u8(timed).zeros(2);
    out.bytes(name, kNameSize).f32(hold).u32(shakeAxes);
    for (const Shake& s : shake)
        out.f32(s.amplitude).f32(s.second);
    out.f32(blend).f32(coefficient).u32(cut);
    writeLink(out, target);
    writeLink(out, centre);
    out.f32(yaw).f32(pitch).f32(twist).f32(zoom).f32(panX).f32(panY);
}

void CameraCommand::read(StreamReader& in)
{
    flags = in.u8();
    timed = in.u8();
    in.skip(2);
    readName(in, name, kNameSize);
    hold = in.f32();
    shakeAxes = in.u32();
    for (Shake& s : shake) {
        s.amplitude = in.f32();
        s.second = in.f32();
    }
    blend = in.f32();
    coefficient = in.f32();
    cut = in.u32();
    readLink(in, target);
    readLink(in, centre);
    yaw = in.f32();
    pitch = in.f32();
    twist = in.f32();
    zoom = in.f32();
    panX = in.f32();
    panY = in.f32();
    // The range check only makes sense on fields that were really read. A value out of bounds
    // fails the reader as a short stream does, so a list drops all its shots.
    if (in.ok() && !inBounds(*this))
        in.fail();
}

} // namespace qm
