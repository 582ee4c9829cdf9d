/*
 * Builds the first-person camera pose from a smoothed rotation turned by the mouse and an eye
 * height that slides to the controller's value. computePose() advances both to the given time,
 * builds the pose, and only then compares heights, so a changed height starts to move at the next
 * update. write() and read() must keep the same field order.
 */
#include "camera/CameraEye.h"

#include "core/math/MathStream.h"
#include "core/smooth/RotateByMouse.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

constexpr float kStageTimes[] = {0.2f, 0.3f, 0.4f};

} // namespace

CameraEye::CameraEye()
{
    rotation.initStages(3, kStageTimes);
}

CameraEye::~CameraEye()
{
    rotation.release();
}

void CameraEye::resetHeight(double, std::optional<float> eyeHeight)
{
    rotation.restartClock();
    height = heightFrom = heightTo = eyeHeight.value_or(0.0f);
    heightStart = 0.0f;
}

void CameraEye::reset(double time, const Pose& pose, std::optional<float> eyeHeight)
{
    resetHeight(time, eyeHeight);
    Quaternion q;
    matrix3ToQuaternion(pose.rotation, q);
    rotation.reset(q, time);
    update(time);
}

void CameraEye::rotate(double time, float dx, float dy)
{
    // Once release() has freed the stages there is no stages[0] to turn.
    if (rotation.stages.empty())
        return;
    rotateMatrixByMouse(rotation.matrix, rotation.stages[0], dx, dy, time);
}

void CameraEye::update(double time)
{
    // A heightStart of 0 means no blend is running. Going from 1.0 to 1.6 with a heightBlend of
    // 0.2, a time 0.05 after the start gives c = 0.25 and a height of 1.15.
    if (heightStart != 0.0f) {
        const double c = (time - double(heightStart)) / double(heightBlend);
        if (c < 1.0) {
            height = float((1.0 - c) * heightFrom + c * heightTo);
        } else {
            height = heightTo;
            heightStart = 0.0f;
        }
    }
    rotation.update(time);
}

void CameraEye::computePose(double time, Pose& out, const EyeController* controller)
{
    update(time);
    quaternionToMatrix3(rotation.rotation, out.rotation);
    out.translation = offset + Vector3{0.0f, height, 0.0f};
    if (controller) {
        const float e = controller->eyeHeight();
        if (e != heightTo) {
            // Starting from the present height keeps a new target in mid-blend from causing a
            // jump.
            heightFrom = height;
            heightTo = e;
            heightStart = float(time);
        }
        controller->placeCameraPose(out);
    }
    // Applied after the controller has placed the pose, so the shift follows the final Z axis.
    if (pullBack != 0.0f)
        out.translation = out.translation + out.rotation.row[2] * pullBack;
}

int32_t CameraEye::write(DataStream& stream) const
{
    const int32_t smooth = rotation.write(stream);
    if (smooth < 0)
        return smooth;
    StreamWriter out(stream);
    writeVector(out, offset);
    out.f32(pullBack).f32(height).f32(heightFrom).f32(heightTo).f32(heightStart).f32(heightBlend);
    const int32_t rest = out.result();
    return rest < 0 ? rest : smooth + rest;
}

int32_t CameraEye::read(DataStream& stream)
{
    const int32_t smooth = rotation.read(stream);
    if (smooth < 0)
        return smooth;
    StreamReader in(stream);
    offset = readVector(in);
    pullBack = in.f32();
    height = in.f32();
    heightFrom = in.f32();
    heightTo = in.f32();
    heightStart = in.f32();
    heightBlend = in.f32();
    // 36 is nine 4-byte floats: three of offset and six single values. On failure the fields have
    // already been overwritten.
    return in.ok() ? smooth + 36 : -1;
}

} // namespace qm
