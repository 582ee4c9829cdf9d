// The route of a grid: smoothing, the end pose, progress, obstacles and steering.
#include "core/math/VectorMath.h"
#include "pathfind/Grid.h"
#include "physics/PhysicsScene.h"
#include "scene/Scene.h"

#include <algorithm>

namespace qm {

namespace {

constexpr float kRaise = 0.05f;
constexpr float kDropReach = 2.0f;
constexpr uint32_t kGroundGroups = 129;
constexpr float kFirstLookWeight = 0.1f;
constexpr float kLookWeightGrowth = 1.5f;

float horizontalSquared(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

} // namespace

// Each path cell becomes D points along the segment to the next cell, then a kernel of
// falling weights, cut off at both ends of the route, averages them.
void Grid::smooth()
{
    const size_t d = size_t(settings_.details);
    const size_t n = pathPoints_.size() * d;
    std::vector<Vector3> dense(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t p = i / d;
        if (p + 1 >= pathPoints_.size())
            dense[i] = pathPoints_[p];
        else
            lerpVector3(dense[i], pathPoints_[p + 1], pathPoints_[p], float(i % d) / float(d));
    }
    const size_t k = size_t(settings_.weightLength) * d;
    std::vector<float> weights(k);
    weights[0] = 1.0f;
    for (size_t j = 1; j < k; ++j)
        weights[j] = settings_.weightCoeff * weights[j - 1];
    smoothed_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vector3 sum;
        float total = 0.0f;
        for (size_t j = 1; j < k && j <= i; ++j) {
            sum = sum + dense[i - j] * weights[j];
            total += weights[j];
        }
        for (size_t j = 0; j < k && i + j < n; ++j) {
            sum = sum + dense[i + j] * weights[j];
            total += weights[j];
        }
        smoothed_[i] = total > 0.0f ? sum * (1.0f / total) : dense[i];
        smoothed_[i].y += kRaise;
    }
    flags_ |= kSmoothed;
}

void Grid::setEndPose(const Pose& pose)
{
    progress_ = 0;
    endPose_ = pose;
    buildPathPoints();
    settleEndPose(pose.translation);
}

// Off the route's end the pose moves to the last route point and faces the target; a target
// straight above keeps the facing it had.
void Grid::settleEndPose(const Vector3& target)
{
    KzGridData* grid = gridData();
    if (!grid)
        return;
    if (const uint32_t cell = grid->cellAt(endPose_.translation, true, -1.0f); cell && !pathPoints_.empty()) {
        Vector3 at;
        grid->cellPosition(cell, at);
        if (horizontalSquared(at, pathPoints_.back()) < grid->cellSize() * grid->cellSize())
            return;
    }
    if (!pathPoints_.empty())
        endPose_.translation = pathPoints_.back();
    if (const Vector3 facing = horizontalDirection(endPose_.translation, target); facing != Vector3{}) {
        endPose_.rotation.row[0] = facing;
        endPose_.rotation.row[1] = {0.0f, 1.0f, 0.0f};
        endPose_.rotation.row[2] = normalisedOrZero(cross(facing, {0.0f, 1.0f, 0.0f}));
    }
    dropToGround();
}

void Grid::dropToGround()
{
    auto* scene = dynamic_cast<Scene*>(owner_);
    PhysicsScene* physics = scene ? scene->physicsScene() : nullptr;
    if (!physics)
        return;
    Vector3 normal;
    const float hit =
        physics->raycastClosest(endPose_.translation, {0.0f, -1.0f, 0.0f}, normal, kDropReach, kGroundGroups);
    if (hit < kDropReach)
        endPose_.translation.y -= hit;
}

// The progress moves to just before the point where the distance to the character starts
// growing again; it never moves back.
void Grid::updateProgress(const Vector3& position)
{
    if (smoothed_.empty() && !pathCells_.empty())
        buildPathPoints();
    const int32_t count = int32_t(smoothed_.size());
    if (progress_ >= count)
        return;
    int32_t k = count - 1;
    float previous = -1.0f;
    for (int32_t i = std::max(progress_, 0); i < count; ++i) {
        const float d = horizontalSquared(smoothed_[size_t(i)], position);
        if (previous > 0.0f && d > previous) {
            k = i - 1;
            break;
        }
        previous = d;
    }
    if (k - 1 > progress_)
        progress_ = k - 1;
}

bool Grid::checkObstacles()
{
    if (settings_.obstaclesLookup == 0)
        return true;
    KzGridData* grid = gridData();
    if (!grid)
        return false;
    const size_t i = size_t(std::max(progress_, 0) / settings_.details);
    if (i >= pathCells_.size())
        return false;
    for (size_t j = i; j < i + size_t(settings_.obstaclesLookup) && j < pathCells_.size(); ++j) {
        const GridCell* cell = grid->cell(pathCells_[j]);
        if (cell && cell->blocked()) {
            cutRoute(j > 0 ? j - 1 : 0);
            break;
        }
    }
    return true;
}

// The blocked cell and the one before it go; a route left without cells has no path.
void Grid::cutRoute(size_t keep)
{
    pathCells_.resize(keep);
    pathPoints_.clear();
    smoothed_.clear();
    if (pathCells_.empty()) {
        flags_ &= ~kHasPath;
        return;
    }
    buildPathPoints();
    if (!pathPoints_.empty()) {
        endPose_.translation = pathPoints_.back();
        settleEndPose(endPose_.translation);
    }
}

float Grid::steer(const Vector3& position)
{
    updateProgress(position);
    checkObstacles();
    if (smoothed_.empty() && !pathCells_.empty())
        buildPathPoints();
    // In 64 bits: a loaded progress may lie far beyond the route.
    const int64_t d = settings_.details;
    const int64_t p = progress_;
    const int64_t v = int64_t(smoothed_.size());
    const int64_t n = std::min(p + d * settings_.eyeLookup, v - 1);
    float remaining = 0.0f;
    if (p + 1 < n && p + d * settings_.lockLookup < v) {
        KzGridData* grid = gridData();
        if (!grid)
            return 0.0f;
        Vector3 sum;
        float weight = kFirstLookWeight;
        for (int64_t m = p + 1; m < n; ++m) {
            const Vector3 to = smoothed_[size_t(m)] - position;
            sum = sum + Vector3{to.x, 0.0f, to.z} * weight;
            weight *= kLookWeightGrowth;
        }
        movement_ = normalisedOrZero(sum);
        remaining = float(v - p) * grid->cellSize() / float(d);
    } else {
        movement_ = horizontalDirection(position, endPose_.translation);
        remaining = std::sqrt(horizontalSquared(position, endPose_.translation));
    }
    const int64_t h = p + d * settings_.headLookup;
    const Vector3 toward = h < v ? smoothed_[size_t(h)] - position : endPose_.rotation.row[0];
    head_ = normalisedOrZero({toward.x, 0.0f, toward.z});
    return remaining;
}

} // namespace qm
