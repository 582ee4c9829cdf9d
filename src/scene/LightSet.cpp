/*
 * Converts a light set to and from its fixed binary record. Reading and writing walk the fields in
 * the same order and must change together: 128 bytes of name, 4 of flags, 144 of colours, 16 of
 * shadow values and 12 of shadow colour make the 304 of kStoredSize.
 */
#include "scene/LightSet.h"

#include "core/math/MathStream.h"
#include "scene/data/SceneFloats.h"

namespace qm {
namespace {

void readColours(StreamReader& in, LightSetColours& set)
{
    for (Vector3& c : set.colour)
        c = readVectorUnchecked(in);
}

void writeColours(StreamWriter& out, const LightSetColours& set)
{
    for (const Vector3& c : set.colour)
        writeVector(out, c);
}

} // namespace

void LightSet::read(StreamReader& in)
{
    name = in.fixedString(128);
    flags = in.u32();
    readColours(in, exterior);
    readColours(in, interior);
    shadowPower = in.f32Unchecked();
    shadowDensity = in.f32Unchecked();
    shadowLength = in.f32Unchecked();
    shadowSoftness = in.f32Unchecked();
    shadowColour = readVectorUnchecked(in);
}

void LightSet::write(StreamWriter& out) const
{
    out.fixedString(name, 128).u32(flags);
    writeColours(out, exterior);
    writeColours(out, interior);
    out.f32(shadowPower).f32(shadowDensity).f32(shadowLength).f32(shadowSoftness);
    writeVector(out, shadowColour);
}

} // namespace qm
