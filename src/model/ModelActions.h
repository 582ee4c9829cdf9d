#pragma once

#include "core/math/Pose.h"
#include "core/volume/IntersectionOBBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class Model;
class ModelCamera;

// One clickable zone of a model in world space.
struct ActionZone {
    static constexpr uint32_t kEnabled = 1u << 0;

    std::string name;
    IntersectionOBBox box;
    Vector3 point;
    uint32_t flags = 0;
};

// A model's action zones and the ranges in which they are offered to the scene camera.
class ModelActions {
public:
    static constexpr float kScreenWidth = 1024.0f;
    static constexpr float kScreenHeight = 768.0f;

    // Ranges from the configuration's action section.
    explicit ModelActions(Model& owner);

    // Follows the resource's zone count and offers the reachable zones; false without a
    // camera.
    bool update();
    // The zone's screen outline: projected corners without interior points; false when the
    // zone cannot be seen (behind, occluded, out of range or off screen).
    bool outline(int32_t zone, std::vector<Vector3>& points);
    // Projected by the current camera; without one the point itself.
    Vector3 screenPosition(int32_t zone);
    bool valid(int32_t zone);
    void rebuild(int32_t zone);
    int32_t find(const char* name) const;

    // True when the point lies strictly inside a triangle of the outline.
    static bool containsPoint(const std::vector<Vector3>& outline, float x, float y);
    static void dropInteriorPoints(std::vector<Vector3>& outline);

    // Zone flags, then the five ranges.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    std::vector<ActionZone> zones;
    float maxRange3d = 0.0f;
    float minRange3d = 0.0f;
    float minRange2d = 0.0f;
    float maxRange2d = 0.0f;
    float minSize2d = 8.0f;

private:
    static bool is2dMode(int32_t cameraMode);

    Model& owner_;
    // The outline of the zone being tested, kept between updates.
    std::vector<Vector3> points_;
};

} // namespace qm
