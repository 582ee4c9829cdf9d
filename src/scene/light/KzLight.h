#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/math/Pose.h"

namespace qm {

class DataStream;
class Intersection;
class StreamReader;
class StreamWriter;
class TextureHandle;
class XmlNode;
namespace gfx {
struct Light;
}

// The loaded description of one light (from a scene's or a model's light list), shared
// through the light data manager. The two kinds add where and how far they shine.
class KzLight {
public:
    static constexpr uint32_t kMagic = 0xAD90DA77;
    enum Type : uint32_t { TYPE_POINT = 0, TYPE_DIRECT = 1, TYPE_BASE = 3 };
    static constexpr uint32_t FLAG_TEXTURES_ALLOCATED = 1u << 1;
    static constexpr uint32_t FLAG_RANGE_LIMITED = 1u << 4;
    static constexpr uint32_t FLAG_SHADOW = 1u << 11;
    static constexpr uint32_t FLAG_HIDDEN = 1u << 12;
    enum Material : uint32_t { EXTERIOR = 0, INTERIOR = 1, BOTH = 2 };
    enum Mode : uint32_t { MODE_NONE = 0, MODE_HOLLYWOOD = 1 };

    // Lights are deleted through this base.
    virtual ~KzLight();

    // Bytes read or negative; the light is handed out as soon as it exists and stays the
    // caller's even when a later field fails. A light read whole whose values are out of
    // range is refused with its message: null with the bytes read.
    static int32_t readBinary(DataStream& stream, std::unique_ptr<KzLight>& out);
    static int32_t writeBinary(DataStream& stream, const KzLight& light);

    virtual void fillDeviceLight(gfx::Light& out) const = 0;
    virtual std::unique_ptr<KzLight> clone() const = 0;
    virtual uint32_t type() const { return TYPE_BASE; }
    virtual void writeXml(XmlNode& parent) const { writeCommonXml(parent); }
    virtual bool intersects(const Intersection& volume) const;
    // 1 / range; also stored through out when given.
    virtual float inverseRange(float* out = nullptr) const;
    virtual Vector3 position() const = 0;
    virtual Vector3 direction() const = 0;
    virtual bool reallocateTextures() = 0;
    virtual void releaseTextures() = 0;
    virtual TextureHandle& texture(int32_t index) = 0;
    virtual const Pose& inversePose() const = 0;
    virtual const Pose& projection() const = 0;
    virtual const Pose& pose() const = 0;
    virtual void setPose(const Pose& pose) = 0;
    virtual bool allocate() = 0;
    // Releases the mask textures; refused unless allocated.
    virtual bool deallocate();
    virtual const Intersection& bounds() const = 0;
    virtual float size() const = 0;
    virtual void setSize(float value) = 0;
    virtual float depth() const { return 0.0f; }
    virtual void setDepth(float) {}
    virtual void writeTypePart(StreamWriter& out) const = 0;
    virtual void readTypePart(StreamReader& in) = 0;

    // The details level the point-light range follows (0 is the fixed pipeline).
    static void setDetailsLevel(int32_t details);
    static int32_t detailsLevel();

    uint32_t flags = 0;
    Vector3 colour;
    std::string name;
    std::string bone;
    Pose basePose;
    std::array<std::string, 4> lightsets; // morning, day, evening, nighttime
    uint32_t material = BOTH;
    uint32_t mode = MODE_NONE;

protected:
    KzLight() = default;
    KzLight(const KzLight&) = default;
    // The "light" node with what every kind exports.
    XmlNode& writeCommonXml(XmlNode& parent) const;
    // False (logged) when the masks are allocated already.
    bool mayAllocate() const;
    // Sets the allocated bit on success; a failure clears it when asked.
    bool finishAllocate(bool allocated, bool clearOnFailure);
    // The fields every kind fills the same way.
    void fillCommon(gfx::Light& out, float limitedRange) const;
    // Allocates again, into `target`, each texture of `source` that has one loaded, so
    // the clone holds references of its own.
    static void cloneTexture(const TextureHandle& source, TextureHandle& target);

    float inverseRange_ = 0.0f;
};

// The light of that type: 0 point, 1 direct; null for any other.
std::unique_ptr<KzLight> createLightOfType(uint32_t type);

} // namespace qm
