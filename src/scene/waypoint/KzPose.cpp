/*
 * Creates waypoints by kind and moves them between memory and the binary, text and XML forms. The
 * base handles the part common to the kinds, which is type, name and pose, and then hands the same
 * reader or writer to the virtual type part. Writers must keep the order the readers expect.
 * Values out of range are refused on reading, so what is handed out normally lies within the
 * scene's bound.
 */
#include "scene/waypoint/KzPose.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/math/PoseXml.h"
#include "core/stream/DataStream.h"
#include "core/stream/RecordNames.h"
#include "core/xml/XmlNode.h"
#include "scene/data/SceneFloats.h"
#include "scene/waypoint/KzPose_Camera.h"
#include "scene/waypoint/KzPose_Instance.h"
#include "scene/waypoint/KzPose_Volume.h"
#include "scene/waypoint/WaypointTextReader.h"

namespace qm {
namespace {

// Indexed by KzPose::Type, so the order must follow the enum. The names are also the values of the
// "type" line in text records, and changing one makes existing sources unreadable.
constexpr const char* kTypeNames[KzPose::TYPE_COUNT] = {"Point",    "Trigger", "Model", "Camera",
                                                        "Particle", "Light",   "Volume"};
// Twelve floats of four bytes: three rotation rows and the translation.
constexpr size_t kPoseBytes = 48;

} // namespace

std::unique_ptr<KzPose> KzPose::create(uint32_t type)
{
    switch (type) {
    case TYPE_POINT: return std::make_unique<KzPose_Point>();
    case TYPE_TRIGGER: return std::make_unique<KzPose_Trigger>();
    case TYPE_MODEL: return std::make_unique<KzPose_Model>();
    case TYPE_CAMERA: return std::make_unique<KzPose_Camera>();
    case TYPE_PARTICLE: return std::make_unique<KzPose_Particle>();
    case TYPE_LIGHT: return std::make_unique<KzPose_Light>();
    case TYPE_VOLUME: return std::make_unique<KzPose_Volume>();
    default:
        Log::error("Can't create KzPose: invalid type requested: 0x%08X", type);
        return nullptr;
    }
}

const char* KzPose::typeName(uint32_t type)
{
    return type < TYPE_COUNT ? kTypeNames[type] : nullptr;
}

int32_t KzPose::readBinary(DataStream& stream, std::unique_ptr<KzPose>& out)
{
    // Cleared first, so that an early error cannot leave the caller with an older waypoint.
    out.reset();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint32_t magic = in.u32();
    if (in.failed() || magic != kMagic)
        return -1;
    const uint32_t type = in.u32();
    if (in.failed())
        return -1;
    std::unique_ptr<KzPose> waypoint = create(type);
    if (!waypoint)
        return -1;
    waypoint->name = readName8(in);
    waypoint->pose = readPoseUnchecked(in);
    // The type part is read only when name and pose came through whole.
    if (in.ok())
        waypoint->readBinaryPart(in);
    if (!in.ok()) {
        out = std::move(waypoint);
        return -1;
    }
    // The record was consumed whole, so the byte count is still returned and the caller can go on
    // with the next record; only out stays null.
    if (const char* what = waypoint->outOfRange())
        Log::error("Waypoint [%s]: %s out of range", waypoint->name.c_str(), what);
    else
        out = std::move(waypoint);
    return stream.tell() - start;
}

int32_t KzPose::writeBinary(DataStream& stream, const KzPose& waypoint)
{
    StreamWriter out(stream);
    out.u32(kMagic).u32(waypoint.getType());
    writeName8(out, waypoint.name);
    writePose(out, waypoint.pose);
    waypoint.writeBinaryPart(out);
    return out.result();
}

int32_t KzPose::readText(DataStream& stream, std::string_view context, std::unique_ptr<KzPose>& out)
{
    out.reset();
    const int32_t start = stream.tell();
    WaypointTextReader reader(stream, context);
    std::string value;
    int32_t result = reader.value("type", value, WaypointTextReader::kLineValue, true);
    // Passed on unchanged, so the caller can tell the end of the records (-2) from an error.
    if (result < 0)
        return result;
    uint32_t type = 0;
    // Compared exactly, including case. Running through to TYPE_COUNT means that no name matched.
    while (type < TYPE_COUNT && value != kTypeNames[type])
        ++type;
    if (type == TYPE_COUNT)
        return -1;
    // Needs no null test: type is below TYPE_COUNT here, and create covers those kinds.
    std::unique_ptr<KzPose> waypoint = create(type);
    // Without an "id" line the waypoint is still handed out, with its default name and pose and no
    // type part read.
    if (reader.value("id", value) == 0) {
        waypoint->name = recordName(value);
        result = readFieldsLine(reader, "pose", kPoseBytes,
                                [&](StreamReader& in) { waypoint->pose = readPoseUnchecked(in); });
        // The range is checked only for a pose that was really read. The refusal goes through the
        // reader, which can report the place in the source.
        if (result == 0 && !withinScene(waypoint->pose))
            result = reader.refuse(waypoint->name, "pose");
        if (result == -1)
            return -1;
        // Reached only with a good pose; a result other than 0 and -1 skips the type part but
        // keeps the waypoint.
        if (result == 0 && waypoint->readTextPart(reader) < 0)
            return -1;
    }
    out = std::move(waypoint);
    return stream.tell() - start;
}

int32_t KzPose::writeText(DataStream& stream, const KzPose& waypoint)
{
    // The leading line breaks set the record apart from the one before it.
    std::string text = "\r\n\r\ntype ";
    // getType must be a known kind, since typeName answers null for others and append cannot take
    // that.
    text.append(typeName(waypoint.getType())).append("\r\n");
    appendTextLine(text, "id", waypoint.name);
    appendFieldsLine(text, "pose", [&](StreamWriter& out) { writePose(out, waypoint.pose); });
    waypoint.writeTextPart(text);
    StreamWriter out(stream);
    // The record is put together in memory and goes to the stream in a single write.
    out.bytes(text.data(), int32_t(text.size()));
    return out.result();
}

const char* KzPose::outOfRange() const
{
    // The base knows only the pose; kinds with further values override this to check those too.
    return withinScene(pose) ? nullptr : "pose";
}

XmlNode& KzPose::exportCommon(XmlNode& parent, std::string_view node) const
{
    XmlNode& element = parent.addChild(node);
    // The name goes in as an argument and not as the format, so a percent sign in it stays plain
    // text.
    element.setAttribute("name", "%s", name.c_str());
    writePoseRowsXml(element, pose);
    return element;
}

} // namespace qm
