#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/math/Pose.h"

namespace qm {

class DataStream;
class StreamReader;
class StreamWriter;
class WaypointTextReader;
class XmlNode;

// A named pose of a scene: the base of the seven waypoint kinds. Binary records (compiled
// waypoint data, scene headers, save games), text records (waypoint sources) and the XML
// export go through the static readers and writers; the kinds add their type part.
class KzPose {
public:
    enum Type : uint32_t {
        TYPE_POINT = 0,
        TYPE_TRIGGER = 1,
        TYPE_MODEL = 2,
        TYPE_CAMERA = 3,
        TYPE_PARTICLE = 4,
        TYPE_LIGHT = 5,
        TYPE_VOLUME = 6,
        TYPE_COUNT = 7,
    };
    static constexpr uint32_t kMagic = 0x3261AEFE;

    virtual ~KzPose() = default;

    // A waypoint of that kind with its defaults; null (logged) above 6.
    static std::unique_ptr<KzPose> create(uint32_t type);
    // "Point", "Trigger", ...; null for an unknown kind.
    static const char* typeName(uint32_t type);

    // Bytes read or a negative error. When the type part fails after the waypoint was
    // created, the waypoint is still handed out with the negative result. A record read
    // whole whose values are out of range is refused with its message: null with the
    // bytes read.
    static int32_t readBinary(DataStream& stream, std::unique_ptr<KzPose>& out);
    static int32_t writeBinary(DataStream& stream, const KzPose& waypoint);
    // Bytes consumed; -2 when no further "type" line; other negative values on errors,
    // after which nothing is handed out. A value out of range is an error reported with
    // its line.
    static int32_t readText(DataStream& stream, std::string_view context, std::unique_ptr<KzPose>& out);
    static int32_t writeText(DataStream& stream, const KzPose& waypoint);

    // Scene instance operations: the kinds without an instance only answer true or none.
    virtual bool push() { return true; }
    virtual bool pop(int32_t) { return true; }
    virtual uint32_t getType() const = 0;
    virtual void writeBinaryPart(StreamWriter&) const {}
    virtual void readBinaryPart(StreamReader&) {}
    virtual void writeTextPart(std::string&) const {}
    // 0 or a negative error; a missing key ends the part successfully unless stated.
    virtual int32_t readTextPart(WaypointTextReader&) { return 0; }
    virtual bool refresh() { return true; }
    virtual bool hasInstance() const { return false; }
    virtual bool createInstance() { return true; }
    virtual bool releaseInstance() { return false; }
    virtual bool applyToInstance(bool) { return false; }
    virtual bool forgetInstance() { return false; }
    virtual bool clearInstanceFlag() { return false; }
    virtual void setPose(const Pose& value) { pose = value; }
    virtual bool getSize(Vector3&) const { return false; }
    virtual bool setSize(const Vector3&) { return false; }
    virtual int32_t getTextureSet() const { return 0; }
    virtual bool setTextureSet(int32_t, bool) { return false; }
    virtual std::string_view getResourceName() const { return {}; }
    virtual bool setResourceName(std::string_view, bool) { return false; }
    virtual std::string_view getAnimation() const { return {}; }
    virtual bool setAnimation(std::string_view, bool) { return false; }
    virtual std::string_view getFaceAnimation() const { return {}; }
    virtual bool setFaceAnimation(std::string_view, bool) { return false; }
    virtual void exportXml(XmlNode&) const {}
    virtual bool takeInstance(KzPose&) { return false; }
    // Copies the type part only; the caller copies name and pose.
    virtual void copyTo(KzPose&) const {}
    // The key of the first value that scene records may not hold (not finite, or beyond
    // the scene's bound: "pose", "size", "limit", ...); null when every value is kept.
    virtual const char* outOfRange() const;

    std::string name; // at most 127 characters
    Pose pose{};

protected:
    // The node of the kind with its "name" and the four pose rows "x", "y", "z", "c".
    XmlNode& exportCommon(XmlNode& parent, std::string_view node) const;
};

class KzPose_Point final : public KzPose {
public:
    uint32_t getType() const override { return TYPE_POINT; }
    void exportXml(XmlNode& parent) const override { exportCommon(parent, "point"); }
};

} // namespace qm
