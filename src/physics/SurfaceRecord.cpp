/*
 * Converts a surface record to and from its stored form, and to the SDK's material descriptor.
 * Writing puts the name and values into a memory stream and packs that into the output; reading
 * unpacks first and takes the fields in the same order. writeValues and readValues must therefore
 * change together, or stored records are misread.
 */
#include "physics/SurfaceRecord.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

// A stored mode above Max falls back to average. The record itself keeps the raw number, so
// writing it again loses nothing.
phys::CombineMode combineMode(uint32_t mode)
{
    return mode <= uint32_t(phys::CombineMode::Max) ? phys::CombineMode(mode) : phys::CombineMode::Average;
}

} // namespace

phys::MaterialDesc SurfaceRecord::materialDesc() const
{
    phys::MaterialDesc desc;
    desc.dynamicFriction = dynamicFriction;
    desc.staticFriction = staticFriction;
    desc.restitution = restitution;
    desc.dynamicFrictionV = dynamicFrictionV;
    desc.staticFrictionV = staticFrictionV;
    desc.dirOfAnisotropy = dirOfAnisotropy;
    desc.flags = flags;
    desc.frictionCombineMode = combineMode(frictionCombineMode);
    desc.restitutionCombineMode = combineMode(restitutionCombineMode);
    desc.hasSpring = hasSpring();
    desc.spring = spring;
    desc.damper = damper;
    desc.targetValue = targetValue;
    return desc;
}

// Eight floats, four 32-bit words and three floats make 15 * 4 = 60 bytes.
void SurfaceRecord::writeValues(StreamWriter& out) const
{
    out.f32(dynamicFriction).f32(staticFriction).f32(restitution).f32(dynamicFrictionV).f32(staticFrictionV);
    out.f32(dirOfAnisotropy.x).f32(dirOfAnisotropy.y).f32(dirOfAnisotropy.z);
    out.u32(flags).u32(frictionCombineMode).u32(restitutionCombineMode).u32(0);
    out.f32(spring).f32(damper).f32(targetValue);
}

void SurfaceRecord::readValues(StreamReader& in)
{
    dynamicFriction = in.f32();
    staticFriction = in.f32();
    restitution = in.f32();
    dynamicFrictionV = in.f32();
    staticFrictionV = in.f32();
    // Braces fix the evaluation order from left to right, so x, y and z match the stored order;
    // constructor arguments in parentheses would not promise that.
    dirOfAnisotropy = {in.f32(), in.f32(), in.f32()};
    flags = in.u32();
    frictionCombineMode = in.u32();
    restitutionCombineMode = in.u32();
    in.u32(); // the spring pointer of the stored record
    spring = in.f32();
    damper = in.f32();
    targetValue = in.f32();
}

int32_t SurfaceRecord::writeResource(DataStream& out) const
{
    MemoryStream record;
    StreamWriter writer(record);
    writeName8(writer, name);
    writeValues(writer);
    if (!writer.ok())
        return writer.result();
    return record.writePacked(out, true, 9);
}

bool SurfaceRecord::readResource(DataStream& in)
{
    MemoryStream record;
    if (record.readPacked(in, true, -1) < 0)
        return false;
    record.setPosition(0);
    StreamReader reader(record);
    const uint8_t length = reader.u8();
    std::string stored(length, '\0');
    // A short name returns before the record is touched. Short values show only in the final ok(),
    // after the fields have been assigned.
    if (!reader.bytes(stored.data(), length))
        return false;
    name = recordName(stored);
    readValues(reader);
    return reader.ok();
}

} // namespace qm
