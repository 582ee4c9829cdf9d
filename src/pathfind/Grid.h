#pragma once

#include "core/math/Pose.h"
#include "objects/GameObject.h"
#include "pathfind/PathFindSettings.h"
#include "pathgrid/PathGridDataManager.h"
#include "resources/manager/ResourceUser.h"

#include <string>
#include <vector>

namespace qm {

// How one moving character uses its scene's walk grid: the cell under it, a reachable cell
// near its target, the route between them as a smoothed polyline, and each step the
// direction to move and look in and how far the route still goes. The scene owns it.
class Grid final : public GameObject, public ResourceUser {
public:
    using Record = PathGridDataManager::Record;

    static constexpr uint32_t kHasPath = 1u << 1;
    static constexpr uint32_t kSmoothed = 1u << 2;
    static constexpr uint32_t kPushed = 1u << 13;
    static constexpr size_t kMaxName = 127;

    // Null for a record flagged as failed; for loading, the name comes with the state.
    static Grid* createInScene(bool forLoading, Record& record, GameObject* owner, const char* name);
    Grid(Record& record, GameObject* owner, const char* name);
    ~Grid() override;

    GameObjectKind kind() const override { return GO_GRID; }
    const char* displayName() const override { return name_.c_str(); }
    const char* resourceUserName() const override { return name_.c_str(); }
    int32_t parentSceneId() const override;
    // Only a grid with a path registers with its resource.
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool isHidden() const override { return !(flags_ & kHasPath); }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override;

    // Queries; each logs "Can't find grid [%s]" and fails without grid data.
    uint32_t cellAt(const Vector3& position);
    uint32_t cellNear(const Vector3& from, const Vector3& target);
    bool findPath(uint32_t start, uint32_t goal, float maximumDistance);
    void setEndPose(const Pose& pose);
    bool buildPathPoints();
    // The remaining route length; the directions land in movement() and head().
    float steer(const Vector3& position);
    void cellPosition(uint32_t id, Vector3& out);

    uint32_t flags() const { return flags_; }
    const Pose& endPose() const { return endPose_; }
    // A mover's target turns the end facing in place (the route stays).
    void setEndRotation(const Matrix3& rotation) { endPose_.rotation = rotation; }
    const std::vector<uint32_t>& pathCells() const { return pathCells_; }
    int32_t progress() const { return progress_; }
    const Vector3& movement() const { return movement_; }
    const Vector3& head() const { return head_; }
    const std::vector<Vector3>& pathPoints() const { return pathPoints_; }
    const std::vector<Vector3>& smoothedPoints() const { return smoothed_; }
    const PathFindSettings& settings() const { return settings_; }

private:
    // The grid data, loaded on demand; null after the message.
    KzGridData* gridData();
    void smooth();
    void settleEndPose(const Vector3& target);
    void dropToGround();
    void updateProgress(const Vector3& position);
    bool checkObstacles();
    void cutRoute(size_t keep);

    Record& record_;
    GameObject* owner_;
    std::string name_;
    uint32_t flags_ = 0;
    Pose endPose_;
    std::vector<uint32_t> pathCells_;
    int32_t progress_ = 0;
    Vector3 movement_;
    Vector3 head_;
    std::vector<Vector3> pathPoints_;
    std::vector<Vector3> smoothed_;
    PathFindSettings settings_;
};

} // namespace qm
