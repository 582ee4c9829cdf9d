// Following the main character (walkDistance): where nobody sees it, the follower is turned
// toward the main character or put on a free place of the scene's trail; a character
// controller is sent after it, or told to stay when the distance becomes 0.
#include "model/Model.h"

#include "core/math/VectorMath.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"

namespace qm {

namespace {

constexpr float kFollowRun = 1.0f;
constexpr float kFollowOff = -1.0f;

} // namespace

void Model::followMainCharacter()
{
    GameObject* main = host_.world().mainCharacter();
    if (main == this)
        main = nullptr;
    if (walkDistance > 0.0f && main && (flags_ & (kVisible | kDrawn)) != (kVisible | kDrawn)) {
        Pose there;
        main->worldMatrix(there);
        const Vector3 toMain{there.translation.x - pose_.translation.x, 0.0f,
                             there.translation.z - pose_.translation.z};
        Pose placed = pose_;
        if (length(toMain) <= walkDistance) {
            // Coinciding positions keep the old facing.
            if (const Vector3 forward = normalisedOrZero(toMain); forward != Vector3{}) {
                placed.rotation.row[0] = forward;
                placed.rotation.row[1] = {0.0f, 1.0f, 0.0f};
                placed.rotation.row[2] = {-forward.z, 0.0f, forward.x};
            }
            moveToPose(placed);
        } else if (host_.findFreeTrailPose(*this, placed)) {
            moveToPose(placed);
            if (controller_)
                controller_->cancelMove();
        }
    }
    if (!controller_ || controller_->getType() != ModelController::CHARACTER)
        return;
    if (walkDistance == 0.0f) {
        controller_->stay();
        walkDistance = kFollowOff;
    } else if (walkDistance > 0.0f && main && !controller_->isMoving()) {
        if (!controller_->follow2model(main->displayName(), kFollowRun, walkDistance))
            walkDistance = kFollowOff;
    }
}

} // namespace qm
