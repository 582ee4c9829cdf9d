#pragma once

#include <vector>

#include "scene/waypoint/KzPose.h"

namespace qm {

// A polygon volume: a fan of triangles from each pair of neighbouring points to the
// pose's position. Its pose is set only by readers.
class KzPose_Volume final : public KzPose {
public:
    using Points = std::vector<Vector3>;

    uint32_t getType() const override { return TYPE_VOLUME; }
    void writeBinaryPart(StreamWriter& out) const override;
    void readBinaryPart(StreamReader& in) override;
    void writeTextPart(std::string& out) const override;
    int32_t readTextPart(WaypointTextReader& reader) override;
    void setPose(const Pose&) override {}
    void copyTo(KzPose& other) const override;
    const char* outOfRange() const override;

    // Replaces the points with a u32 count and count points; the count is checked
    // against the bytes left first. False when the read fails.
    static bool readPoints(Points& points, StreamReader& in);
    // The same from a stream (physics rigit vertices): bytes read or -1.
    static int32_t readPoints(Points& points, DataStream& stream);
    static size_t copyPoints(Points& destination, const Points& source);
    // The smallest height of the point over a fan triangle that holds it (heights
    // strictly between min and max), or 2 * min when none does. A point over the fan's
    // spokes or its centre is held; one over the outline is not.
    static float heightAbove(const KzPose_Volume& volume, const Vector3& point, float min, float max);

    Points points;
};

} // namespace qm
