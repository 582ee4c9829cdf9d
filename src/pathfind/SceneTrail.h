#pragma once

#include "core/math/Pose.h"
#include "pathfind/TrailHost.h"
#include "scene/parts/SceneTrailPart.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

// One place the main character walked over, facing the character since the last update.
struct TrailPoint {
    static constexpr int32_t kStoredSize = 64;

    double time = 0.0;
    Matrix3 rotation;
    Vector3 position;
    float distance = 0.0f;
    uint8_t near = 1; // 1 while the distance lies within the trail's range
    uint8_t reserved[3] = {};
};

// The scene's trail of places its main character recently walked over; companions that fall
// behind are put on a free one. Game-loop thread only.
class SceneTrail final : public SceneTrailPart {
public:
    static constexpr size_t kMaxPoints = 100;

    explicit SceneTrail(std::unique_ptr<TrailHost> host = nullptr);
    ~SceneTrail() override;

    // Per sub-step while the main dialog does not play.
    void update(const FrameTimeStep& step) override;
    bool update(double time);
    // Adds a position on the walk grid, moved onto its cell, unless a point lies within 1.0.
    void addPoint(const Vector3& position, double time);
    // The nearest point in range whose standing box is free; its frame (not raised) to out.
    bool findFreePose(Pose& out) const override;
    // A u32 count, the 64-byte points, then the two distances' bits.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;

    std::vector<TrailPoint> points;
    float maximumDistance = 4.0f;
    float minimumDistance = 1.5f;

private:
    void removeOldest(double time);

    std::unique_ptr<TrailHost> host_;
};

// The frame looking along forward: forward as it is, up, and the side normalised. A vertical
// forward gives no side, and the side row keeps what it was.
void lookAtFrame(const Vector3& forward, Matrix3& out);

} // namespace qm
