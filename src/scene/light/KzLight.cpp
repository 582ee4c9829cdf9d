/*
 * Reads, writes and exports the light fields that both kinds share, and keeps the allocated bit
 * that guards their mask textures. readBinary picks the kind from the type word, fills the shared
 * fields and passes the reader to that kind's readTypePart; writeBinary puts out the same fields
 * in the same order and ends in writeTypePart. A kind's allocate runs between mayAllocate and
 * finishAllocate, and deallocate has to follow before the light is deleted. The details level is
 * one value shared by all lights.
 */
#include "scene/light/KzLight.h"

#include <limits>

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/RecordNames.h"
#include "core/volume/Intersection.h"
#include "core/xml/XmlNode.h"
#include "platform/gfx/Records.h"
#include "render/texture/TextureHandle.h"
#include "scene/light/KzLight_DIRECT.h"
#include "scene/light/LightBounds.h"
#include "scene/SceneSettings.h"
#include "scene/data/SceneFloats.h"
#include "scene/light/KzLight_POINT.h"

namespace qm {
namespace {

constexpr int32_t kReservedBytes = 60;
// Stored bits that must not survive loading, 0x203 together: flags of 0x213 come in as 0x010. Bit
// 1 is FLAG_TEXTURES_ALLOCATED; kept from a file, it would make mayAllocate refuse the first
// allocation.
constexpr uint32_t kClearedOnRead = (1u << 0) | (1u << 1) | (1u << 9);
constexpr const char* kTimesOfDay[4] = {"morning", "day", "evening", "nighttime"};
constexpr const char* kMaterials[3] = {"Exterior", "Interior", "Both"};

int32_t detailsLevelValue = 2;

} // namespace

// The derived part is already destroyed here, so releaseTextures can no longer be called; the
// owner must call deallocate first.
KzLight::~KzLight()
{
    if (flags & FLAG_TEXTURES_ALLOCATED)
        Log::error("Can't right delete light [%s]: deallocate first", name.c_str());
}

std::unique_ptr<KzLight> createLightOfType(uint32_t type)
{
    if (type == KzLight::TYPE_POINT)
        return std::make_unique<KzLight_POINT>();
    if (type == KzLight::TYPE_DIRECT)
        return std::make_unique<KzLight_DIRECT>();
    return nullptr;
}

int32_t KzLight::readBinary(DataStream& stream, std::unique_ptr<KzLight>& out)
{
    out.reset();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (in.u32() != kMagic || in.failed())
        return -1;
    const uint32_t type = in.u32();
    if (in.failed())
        return -1;
    out = createLightOfType(type);
    if (!out)
        return -1;
    KzLight& light = *out;
    light.colour = readVectorUnchecked(in);
    light.flags = in.u32() & ~kClearedOnRead;
    in.skip(kReservedBytes);
    light.name = readName8(in);
    // The name decides the shadow flag and overrides the stored bit: "shadow_a" sets it,
    // "my_shadow" clears it.
    if (light.name.starts_with("shadow"))
        light.flags |= FLAG_SHADOW;
    else
        light.flags &= ~FLAG_SHADOW;
    light.bone = readName8(in);
    light.basePose = readPoseUnchecked(in);
    for (std::string& set : light.lightsets)
        set = readName8(in);
    light.material = in.u32();
    light.mode = in.u32();
    if (in.ok())
        light.readTypePart(in);
    light.flags &= ~(FLAG_TEXTURES_ALLOCATED | 1u);
    if (!in.ok())
        return -1;
    // Checked only after the record is consumed, so the stream already stands behind it and the
    // caller can go on with the next one.
    if (const char* what = lightOutOfRange(light)) {
        Log::error("Light [%s]: %s out of range", light.name.c_str(), what);
        out.reset();
    }
    return stream.tell() - start;
}

// Flags go out as they are in memory, the allocated bit included; readBinary masks that bit off
// again.
int32_t KzLight::writeBinary(DataStream& stream, const KzLight& light)
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(kMagic).u32(light.type());
    writeVector(out, light.colour);
    out.u32(light.flags).zeros(kReservedBytes);
    writeName8(out, light.name);
    writeName8(out, light.bone);
    writePose(out, light.basePose);
    for (const std::string& set : light.lightsets)
        writeName8(out, set);
    out.u32(light.material).u32(light.mode);
    if (out.ok())
        light.writeTypePart(out);
    return out.ok() ? stream.tell() - start : out.result();
}

XmlNode& KzLight::writeCommonXml(XmlNode& parent) const
{
    XmlNode& node = parent.addChild("light");
    node.setAttribute("id", "%s", name.c_str());
    node.setAttribute("bone", "%s", bone.c_str());
    node.setAttribute("type", "%s", type() == TYPE_POINT ? "Point" : "Direct");
    // The reader does not limit material, so a value such as 7 is exported as "Both" instead of
    // indexing past the table.
    node.setAttribute("material", "%s", kMaterials[material < 3 ? material : BOTH]);
    node.setAttribute("mode", "%s", mode == MODE_HOLLYWOOD ? "hollywood" : "none");
    XmlNode& diffuse = node.addChild("diffuse");
    diffuse.setAttribute("class", "%s", "RGBColor");
    diffuse.setAttribute("r", "%f", double(colour.x));
    diffuse.setAttribute("g", "%f", double(colour.y));
    diffuse.setAttribute("b", "%f", double(colour.z));
    XmlNode& sets = node.addChild("lightset");
    for (size_t i = 0; i < lightsets.size(); ++i)
        sets.addTextChild(kTimesOfDay[i], "%s", lightsets[i].c_str());
    return node;
}

// Sets neither the type nor the ambient colour beyond its alpha. Attenuation factors 1, 0, 0 mean
// constant strength over distance in the fixed pipeline's formula, so only the range ends the
// light.
void KzLight::fillCommon(gfx::Light& out, float limitedRange) const
{
    const float mult = sceneSettings().fixedPipelineDiffuseMultiplier;
    out.diffuse.r = colour.x * mult;
    out.diffuse.g = colour.y * mult;
    out.diffuse.b = colour.z * mult;
    out.diffuse.a = 0.0f;
    out.ambient.a = 0.0f;
    out.range = (flags & FLAG_RANGE_LIMITED) ? limitedRange : std::numeric_limits<float>::max();
    out.falloff = 1.0f;
    out.attenuation0 = 1.0f;
    out.attenuation1 = 0.0f;
    out.attenuation2 = 0.0f;
}

bool KzLight::intersects(const Intersection& volume) const
{
    return bounds().intersects(volume);
}

float KzLight::inverseRange(float* out) const
{
    if (out)
        *out = inverseRange_;
    return inverseRange_;
}

bool KzLight::mayAllocate() const
{
    if (flags & FLAG_TEXTURES_ALLOCATED)
        return Log::error("Can't allocate light [%s]: Already allocated", name.c_str());
    return true;
}

// Both kinds arrive here through mayAllocate, so the bit is clear on entry and a failed allocation
// leaves the light free to try again.
bool KzLight::finishAllocate(bool allocated, bool clearOnFailure)
{
    if (allocated)
        flags |= FLAG_TEXTURES_ALLOCATED;
    else if (clearOnFailure)
        flags &= ~FLAG_TEXTURES_ALLOCATED;
    return allocated;
}

bool KzLight::deallocate()
{
    if (!(flags & FLAG_TEXTURES_ALLOCATED))
        return Log::error("Can't deallocate light [%s]: allocate first", name.c_str());
    releaseTextures();
    flags &= ~FLAG_TEXTURES_ALLOCATED;
    return true;
}

void KzLight::cloneTexture(const TextureHandle& source, TextureHandle& target)
{
    if (source.handler())
        target.allocateDefault(0, true);
}

// Point lights work this value into their bounds and inverse range only in update(), so those
// follow a change at the next setPose or setSize.
void KzLight::setDetailsLevel(int32_t details)
{
    detailsLevelValue = details;
}

int32_t KzLight::detailsLevel()
{
    return detailsLevelValue;
}

} // namespace qm
