/*
 * Reads and writes the stored records of particle links and action zones, each write putting out
 * the fields in the order its read takes them.
 */
#include "model/ModelParts.h"

#include "core/math/MathStream.h"
#include "core/stream/RecordNames.h"

#include <cctype>

namespace qm {
namespace {

constexpr int32_t kNameField = 128;

std::string lowerName(std::string name)
{
    // tolower is undefined for negative values other than EOF, so the char has to pass as
    // unsigned.
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

// Three 128-byte names, a 48-byte pose and a 12-byte vector make the 444 bytes of kBytes.
void ParticleLink::read(StreamReader& in)
{
    name = lowerName(in.fixedString(kNameField));
    particle = lowerName(in.fixedString(kNameField));
    bone = lowerName(in.fixedString(kNameField));
    local = readPose(in);
    size = readVector(in);
}

void ParticleLink::write(StreamWriter& out) const
{
    out.fixedString(name, kNameField).fixedString(particle, kNameField).fixedString(bone, kNameField);
    writePose(out, local);
    writeVector(out, size);
}

void KzActionZone::read(StreamReader& in)
{
    name = readName16(in);
    action2parent = readPose(in);
    size = readVector(in);
    spot2action = readVector(in);
    bone = readName16(in);
}

void KzActionZone::write(StreamWriter& out) const
{
    writeName16(out, name);
    writePose(out, action2parent);
    writeVector(out, size);
    writeVector(out, spot2action);
    writeName16(out, bone);
}

} // namespace qm
