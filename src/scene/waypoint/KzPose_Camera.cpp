/*
 * Stores, loads, checks, copies and exports a camera waypoint's second pose, limit records and
 * range. The binary and text forms share the limit and pose helpers, so both carry the floats of a
 * field in the same sequence. The binary reader takes values as they come and leaves judging them
 * to outOfRange(), while the text reader checks each line as it goes. Choosing a camera mode
 * stands apart and depends only on the waypoint's name.
 */
#include "scene/waypoint/KzPose_Camera.h"

#include <string>

#include "core/math/MathStream.h"
#include "core/xml/XmlNode.h"
#include "scene/data/SceneFloats.h"
#include "scene/waypoint/WaypointTextReader.h"

namespace qm {
namespace {

// Four limit records of nine floats at four bytes each: 144 bytes, all on one text line.
constexpr size_t kLimitBytes = 4 * 9 * 4;

std::string limitText(const KzPose_Camera::Limit& limit)
{
    std::string text;
    char number[32];
    for (float v : limit) {
        std::snprintf(number, sizeof(number), text.empty() ? "%f" : " %f", double(v));
        text += number;
    }
    return text;
}

} // namespace

KzPose_Camera::KzPose_Camera()
{
    for (Vector3& row : pose2.rotation.row)
        row = {};
}

void KzPose_Camera::writeLimits(StreamWriter& out) const
{
    for (const Limit& limit : limits)
        for (float v : limit)
            out.f32(v);
}

void KzPose_Camera::readLimits(StreamReader& in)
{
    for (Limit& limit : limits)
        for (float& v : limit)
            v = in.f32Unchecked();
}

bool KzPose_Camera::limitsWithinScene() const
{
    for (const Limit& limit : limits)
        for (float v : limit)
            if (!withinScene(v))
                return false;
    return true;
}

void KzPose_Camera::writeBinaryPart(StreamWriter& out) const
{
    writeLimits(out);
    out.f32(minRange).f32(maxRange);
    writePose(out, pose2);
}

// The order must match writeBinaryPart(), since no keys are written between the fields: 36 limit
// floats, the two ranges, then the pose.
void KzPose_Camera::readBinaryPart(StreamReader& in)
{
    readLimits(in);
    minRange = in.f32Unchecked();
    maxRange = in.f32Unchecked();
    pose2 = readPoseUnchecked(in);
}

void KzPose_Camera::writeTextPart(std::string& out) const
{
    appendFieldsLine(out, "limit", [&](StreamWriter& w) { writeLimits(w); });
    appendFieldsLine(out, "min_range", [&](StreamWriter& w) { w.f32(minRange); });
    appendFieldsLine(out, "max_range", [&](StreamWriter& w) { w.f32(maxRange); });
    appendFieldsLine(out, "pose2", [&](StreamWriter& w) { writePose(w, pose2); });
}

int32_t KzPose_Camera::readTextPart(WaypointTextReader& reader)
{
    // Each key with its size, its reader and whether what it read is kept.
    const struct {
        const char* key;
        size_t bytes;
        std::function<void(StreamReader&)> read;
        std::function<bool()> within;
    } keys[] = {
        {"limit", kLimitBytes, [&](StreamReader& in) { readLimits(in); }, [&] { return limitsWithinScene(); }},
        {"min_range", 4, [&](StreamReader& in) { minRange = in.f32Unchecked(); }, [&] { return withinScene(minRange); }},
        {"max_range", 4, [&](StreamReader& in) { maxRange = in.f32Unchecked(); }, [&] { return withinScene(maxRange); }},
        {"pose2", 48, [&](StreamReader& in) { pose2 = readPoseUnchecked(in); }, [&] { return withinScene(pose2); }},
    };
    // A result of -1 fails the record. Another negative result ends it successfully, and the
    // members of the remaining keys keep the values they had.
    for (const auto& key : keys) {
        int32_t result = readFieldsLine(reader, key.key, key.bytes, key.read);
        // The value is already stored in the member here, so a refused line still leaves it
        // changed.
        if (result == 0 && !key.within())
            result = reader.refuse(name, key.key);
        if (result == -1)
            return -1;
        if (result < 0)
            return 0;
    }
    return 0;
}

void KzPose_Camera::exportXml(XmlNode& parent) const
{
    XmlNode& element = exportCommon(parent, "camera");
    element.setAttribute("limitLeft", "%s", limitText(limits[LIMIT_LEFT]).c_str());
    element.setAttribute("limitRight", "%s", limitText(limits[LIMIT_RIGHT]).c_str());
    element.setAttribute("limitUp", "%s", limitText(limits[LIMIT_UP]).c_str());
    element.setAttribute("limitDown", "%s", limitText(limits[LIMIT_DOWN]).c_str());
    element.setAttribute("min_range", "%f", double(minRange));
    element.setAttribute("max_range", "%f", double(maxRange));
}

void KzPose_Camera::copyTo(KzPose& other) const
{
    if (auto* target = dynamic_cast<KzPose_Camera*>(&other)) {
        target->pose2 = pose2;
        target->limits = limits;
        target->minRange = minRange;
        target->maxRange = maxRange;
    }
}

// Returns the name of the first field that fails, the common fields being tried first, or null
// when they pass.
const char* KzPose_Camera::outOfRange() const
{
    if (const char* what = KzPose::outOfRange())
        return what;
    if (!limitsWithinScene())
        return "limit";
    if (!withinScene(minRange))
        return "min_range";
    if (!withinScene(maxRange))
        return "max_range";
    return withinScene(pose2) ? nullptr : "pose2";
}

// The empty suffix matches any name, so 0 is the fallback and a later match overwrites it. For
// "gate.line", i = 0 sets mode 0 and i = 2 sets mode 2. The suffix must end the name: "gate.line2"
// gives 0.
int32_t KzPose_Camera::modeFromName(const KzPose_Camera& camera)
{
    static constexpr std::string_view kSuffixes[] = {"", ".fixed", ".line", ".pair", ".flyer"};
    const std::string_view name = camera.name;
    int32_t mode = 0;
    for (int32_t i = 0; i < 5; ++i)
        if (name.ends_with(kSuffixes[i]))
            mode = i;
    return mode;
}

} // namespace qm
