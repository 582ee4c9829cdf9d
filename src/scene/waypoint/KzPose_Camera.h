#pragma once

#include <array>

#include "scene/waypoint/KzPose.h"

namespace qm {

// A camera waypoint: a second pose, four nine-float limit records (up, down, left,
// right) the cameras interpret, and a range.
class KzPose_Camera final : public KzPose {
public:
    using Limit = std::array<float, 9>;
    enum LimitIndex { LIMIT_UP = 0, LIMIT_DOWN = 1, LIMIT_LEFT = 2, LIMIT_RIGHT = 3 };

    KzPose_Camera();
    uint32_t getType() const override { return TYPE_CAMERA; }
    void writeBinaryPart(StreamWriter& out) const override;
    void readBinaryPart(StreamReader& in) override;
    void writeTextPart(std::string& out) const override;
    int32_t readTextPart(WaypointTextReader& reader) override;
    void exportXml(XmlNode& parent) const override;
    void copyTo(KzPose& other) const override;
    const char* outOfRange() const override;

    // 0..4 from the name's suffix: none, ".fixed", ".line", ".pair", ".flyer".
    static int32_t modeFromName(const KzPose_Camera& camera);

    Pose pose2;
    std::array<Limit, 4> limits{};
    float minRange = 1.0f;
    float maxRange = 100.0f;

private:
    void writeLimits(StreamWriter& out) const;
    void readLimits(StreamReader& in);
    bool limitsWithinScene() const;
};

} // namespace qm
