/*
 * Builds waypoint and animation texts for the tests; the caller's point is overwritten and stays
 * filled in.
 */
#include "WalkData.h"

#include "core/stream/MemoryStream.h"
#include "scene/waypoint/KzPose.h"

namespace qm::test {

std::string waypointText(KzPose& point, const std::string& name, float x, float y, float z)
{
    point.name = name;
    point.pose.rotation.row[0] = {1, 0, 0};
    point.pose.rotation.row[1] = {0, 1, 0};
    point.pose.rotation.row[2] = {0, 0, 1};
    point.pose.translation = {x, y, z};
    MemoryStream out;
    KzPose::writeText(out, point);
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(out.size()));
}

std::string rootTrack(bool walking)
{
    std::string text = std::string("frames 26\n") + (walking ? "loop\n" : "") + "track root\n";
    // Walking keys are 0.08 apart, so key 25, the last, lies at 25 * 0.08 = 2 units; standing
    // still, every key is 0.
    for (int f = 0; f < 26; ++f)
        text += " key " + std::to_string(walking ? f * 0.08 : 0.0) + " 0 0\n";
    return text;
}

} // namespace qm::test
