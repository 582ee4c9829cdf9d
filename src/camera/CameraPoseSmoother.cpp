/*
 * Holds a camera at a waypoint while its rotation is smoothed and can be turned by the mouse.
 * setPose() gives the smoother a new rotation, rotate() turns its target, and computePose()
 * advances it and sets the camera back from the stored position. The saved form is the smoother's
 * data, then distance, then position.
 */
#include "camera/CameraPoseSmoother.h"

#include "core/math/MathStream.h"
#include "core/smooth/RotateByMouse.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

constexpr float kStageTimes[] = {0.1f, 0.2f, 0.3f, 0.4f};

} // namespace

CameraPoseSmoother::CameraPoseSmoother()
{
    rotation.initStages(4, kStageTimes);
}

CameraPoseSmoother::~CameraPoseSmoother()
{
    rotation.release();
}

void CameraPoseSmoother::setPose(double time, const Pose& pose)
{
    // The position is taken over at once; only the rotation goes through the smoother.
    position = pose.translation;
    Matrix3 m = pose.rotation;
    m.row[2] = Vector3{-m.row[2].x, -m.row[2].y, -m.row[2].z};
    Quaternion q;
    matrix3ToQuaternion(m, q);
    rotation.reset(q, time);
    rotation.update(time);
}

void CameraPoseSmoother::computePose(double time, Pose& out)
{
    rotation.update(time);
    quaternionToMatrix3(rotation.rotation, out.rotation);
    // The camera looks along -Z, so position stays straight ahead. With unturned axes, position
    // (1, 0, 0) and distance 2 give (1, 0, 2).
    out.translation = position + out.rotation.row[2] * distance;
}

void CameraPoseSmoother::rotate(double time, float dx, float dy)
{
    // stages[0] is gone once release() has run.
    if (rotation.stages.empty())
        return;
    rotateMatrixByMouse(rotation.matrix, rotation.stages[0], dx, dy, time);
}

int32_t CameraPoseSmoother::write(DataStream& stream) const
{
    const int32_t smooth = rotation.write(stream);
    if (smooth < 0)
        return smooth;
    StreamWriter out(stream);
    out.f32(distance);
    writeVector(out, position);
    const int32_t rest = out.result();
    return rest < 0 ? rest : smooth + rest;
}

int32_t CameraPoseSmoother::read(DataStream& stream)
{
    const int32_t smooth = rotation.read(stream);
    if (smooth < 0)
        return smooth;
    StreamReader in(stream);
    distance = in.f32();
    position = readVector(in);
    // 16 is four 4-byte floats: distance and the three of position.
    return in.ok() ? smooth + 16 : -1;
}

} // namespace qm
