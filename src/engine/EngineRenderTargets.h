#pragma once

namespace qm {

class EngineCore;
struct Pose;
struct Vector3;

// Wires the render targets' scene and camera hooks (mirror, screenshots, save capture) to
// the engine's current scene, its camera and the camera mode.
void attachRenderTargetHooks(EngineCore& engine);

// The pose mirrored in the plane through `point` with unit `normal`: axes as directions,
// the position as a point.
Pose mirroredPose(const Pose& pose, const Vector3& point, const Vector3& normal);

} // namespace qm
