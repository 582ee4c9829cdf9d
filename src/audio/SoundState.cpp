#include "audio/Sound.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

void writeVector(StreamWriter& out, const sound::Vector3& v)
{
    out.f32(v.x).f32(v.y).f32(v.z);
}

sound::Vector3 readVector(StreamReader& in)
{
    sound::Vector3 v;
    v.x = in.f32();
    v.y = in.f32();
    v.z = in.f32();
    return v;
}

// The 64-byte 3D record, field by field.
void write3D(StreamWriter& out, const sound::BufferParameters3D& p)
{
    out.u32(p.size);
    writeVector(out, p.position);
    writeVector(out, p.velocity);
    out.u32(p.insideConeAngle).u32(p.outsideConeAngle);
    writeVector(out, p.coneOrientation);
    out.i32(p.coneOutsideVolume).f32(p.minDistance).f32(p.maxDistance).u32(p.mode);
}

sound::BufferParameters3D read3D(StreamReader& in)
{
    sound::BufferParameters3D p;
    p.size = in.u32();
    p.position = readVector(in);
    p.velocity = readVector(in);
    p.insideConeAngle = in.u32();
    p.outsideConeAngle = in.u32();
    p.coneOrientation = readVector(in);
    p.coneOutsideVolume = in.i32();
    p.minDistance = in.f32();
    p.maxDistance = in.f32();
    p.mode = in.u32();
    return p;
}

int32_t addPart(int32_t total, int32_t part)
{
    return part < 0 ? part : total + part;
}

} // namespace

int32_t Sound::writeState(DataStream& stream)
{
    StreamWriter out(stream);
    write3D(out, parameters3D_);
    out.u32(flags_).f32(volume_).u8(uint8_t(name_.size())).bytes(name_.data(), int32_t(name_.size()));
    if (!out.ok())
        return out.result();
    int32_t total = addPart(out.result(), script_->blend.write(stream));
    if (total < 0)
        return total;
    return addPart(total, script_->events.write(stream));
}

// A stored name longer than the name field is refused: the record is damaged.
int32_t Sound::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const sound::BufferParameters3D parameters = read3D(in);
    const uint32_t flags = in.u32();
    const float volume = in.f32();
    const uint8_t length = in.u8();
    if (in.failed() || length > kNameLimit || !in.fits(length, 1))
        return -1;
    std::string name(length, '\0');
    in.bytes(name.data(), length);
    if (in.failed() || script_->blend.read(stream) < 0 || script_->events.read(stream) < 0)
        return -1;
    parameters3D_ = parameters;
    // The buffer, the instance list and a handler belong to the running game only: the
    // stored bits go, and this sound's own say what it holds (a pushed sound stays listed).
    flags_ = (flags & ~kNotRestored) | (flags_ & (kConnected | kPushed | kInHandler)) | kRestoring;
    volume_ = volume;
    requested_ = volume;
    name_ = std::move(name);
    return stream.tell() - start;
}

} // namespace qm
