#pragma once

#include "camera/CameraOwner.h"
#include "core/smooth/VectorSmoother.h"
#include "scene/waypoint/KzPose_Camera.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class DataStream;
struct CameraSubject;
struct CameraSettings;

// The automatic cameras of camera mode "3d": zones among the scene's volume waypoints name
// the group of camera waypoints that applies where the main character stands, the nearest
// camera of the group wins and frames the character by the kind its name's suffix gives
// (turning, fixed, line, pair, flyer). Without a camera a default flyer follows the
// character. Main thread only.
class CameraControllerSet {
public:
    static constexpr uint32_t kReset = 2;
    static constexpr uint32_t kErrorLogged = 4;
    static constexpr uint32_t kFlyerPlaced = 8;
    static constexpr uint32_t kInZone = 16;
    static constexpr int32_t kNameLimit = 127;
    enum Kind : int32_t { KIND_TURN = 0, KIND_FIXED = 1, KIND_LINE = 2, KIND_PAIR = 3, KIND_FLYER = 4 };

    explicit CameraControllerSet(CameraOwner& owner);
    ~CameraControllerSet();
    CameraControllerSet(const CameraControllerSet&) = delete;
    CameraControllerSet& operator=(const CameraControllerSet&) = delete;

    // The camera's pose this frame; false when the set gives none (the free camera then).
    bool update(Pose& pose, double time);
    bool refreshSelection();
    bool choose();
    bool evaluate(int32_t index);
    void commit();
    void computePose(Pose& pose, double time);
    // A camera mode change: the candidates go and the next update starts afresh.
    void onModeChanged();

    // Bytes transferred, or the first negative result.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    uint32_t flags() const { return flags_; }
    const std::string& selection() const { return selection_; }
    const std::vector<std::string>& zoneCameras() const { return zoneCameras_; }
    size_t candidateCount() const { return candidates_.size(); }
    const KzPose_Camera& active() const { return active_; }
    int32_t chosenIndex() const { return chosenIndex_; }
    int32_t kind() const { return kind_; }
    float scale() const { return scale_; }
    const Vector3& lookTarget() const { return lookTarget_; }

private:
    const KzPose_Camera* candidateAt(size_t index) const;
    bool subject(CameraSubject& out) const;
    Vector3 characterPosition() const;
    void buildPrefixes(bool& automatic);
    void collectZones(bool automatic);
    void findLineEnd(const KzPose_Camera& line);
    float lineDistance(const Vector3& point) const;

    void updateLookTarget(const Vector3& reference, bool flyer, double time);
    void aim(Pose& pose);
    void pullBack(Pose& pose) const;
    void orient(Pose& pose, bool ownPitch) const;
    Vector3 ropePoint(const Vector3& target, const Vector3& s0, const Vector3& s1) const;
    void computeTurn(Pose& pose, double time);
    void computeFixed(Pose& pose);
    void computeLine(Pose& pose, double time);
    void computeFlyer(Pose& pose, double time);
    Pose flyerHeading() const;
    void placeFlyer(Pose& pose, const Pose& heading) const;
    void avoidWalls(Pose& pose, const Pose& heading);
    void smooth(VectorSmoother& smoother, Vector3& position, double time) const;

    CameraOwner& owner_;
    uint32_t flags_ = 0;
    KzPose_Camera active_;
    KzPose_Camera activeEnd_;
    std::string selection_;
    std::vector<size_t> candidates_; // indices into the scene's waypoints
    VectorSmoother lookSmoother_;
    VectorSmoother positionSmoother_;
    VectorSmoother flyerSmoother_;
    Vector3 previousPosition_;
    std::string nextSelection_;
    std::vector<std::string> maskPrefixes_;
    std::vector<std::string> zoneCameras_;
    Vector3 lookTarget_;
    int32_t chosenIndex_ = -1;
    float chosenDistance_ = -1.0f;
    float scale_ = 0.0f;
    int32_t kind_ = KIND_TURN;
    KzPose_Camera chosen_;
    KzPose_Camera chosenEnd_;
    KzPose_Camera candidate_;
    KzPose_Camera candidateEnd_;
    int32_t candidateIndex_ = -1;
    float candidateDistance_ = -1.0f;
    float candidateScale_ = 0.0f;
    int32_t candidateKind_ = KIND_TURN;
};

} // namespace qm
