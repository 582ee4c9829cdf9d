/*
 * Smooths a rotation through a chain of stages, each one after the first slerped toward its
 * predecessor, and saves or loads that chain. setTarget feeds stage 0; update passes the motion
 * down the chain and copies the last stage to the output rotation. A negative startTime, left by
 * the restart calls and by read, makes the next update stamp the stages with its own time before
 * moving them. The matrix follows the target, not the smoothed output.
 */
#include "core/smooth/QuadSmooth.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/smooth/SmootherStages.h"

#include <algorithm>

namespace qm {

namespace {

constexpr int32_t kHeaderSize = 8 + 36 + 16 + 4;
constexpr int32_t kStageSize = 32;
// A stage record is 4 bytes of time constant, 16 of rotation, these 4 and 8 of time, 32 in all;
// write and read must keep the same layout.
constexpr int32_t kStagePadding = 4;

} // namespace

QuadSmooth::~QuadSmooth()
{
    if (!stages.empty()) {
        Log::error("Release quad smooth before destructor call");
    }
}

void QuadSmooth::setStageTimes(int n, float first, float step)
{
    setStageTimeConstants(stages, n, first, step);
}

void QuadSmooth::initStages(int n, const float* timeConstants)
{
    rotation = identityQuaternion();
    stages.assign(size_t(std::max(n, 0)), QuadStage{});
    for (size_t i = 0; timeConstants && i < stages.size(); ++i) {
        stages[i].timeConstant = timeConstants[i];
    }
}

void QuadSmooth::setTarget(const Quaternion& q, double now)
{
    if (!stages.empty()) {
        stages[0].rotation = q;
        stages[0].time = now;
    }
    // With no stages update leaves rotation alone, so this makes the target the output at once.
    rotation = q;
    quaternionToMatrix3(q, matrix);
}

void QuadSmooth::reset(const Quaternion& q, double now)
{
    rotation = q;
    quaternionToMatrix3(q, matrix);
    for (QuadStage& stage : stages) {
        stage.rotation = q;
    }
    // restartClock copies rotation into the stages, so rotation must already be q here; the update
    // then stamps them with now.
    restartClock();
    update(now);
}

void QuadSmooth::restartClock()
{
    for (QuadStage& stage : stages) {
        stage.rotation = rotation;
    }
    restartStageTimes();
}

void QuadSmooth::restartStageTimes()
{
    for (QuadStage& stage : stages) {
        stage.time = -1.0;
    }
    startTime = -1.0;
}

void QuadSmooth::update(double now)
{
    if (startTime < 0.0) {
        startTime = now;
        for (QuadStage& stage : stages) {
            stage.time = now;
        }
    }
    // Runs front to back, so a stage follows a leader already moved in this call. With leader time
    // 1.0, follower time 0.9 and time constant 0.1, d is 1 - e^-1, about 0.63, and the follower's
    // time becomes about 0.963.
    for (size_t i = 1; i < stages.size(); ++i) {
        const QuadStage& leader = stages[i - 1];
        QuadStage& follower = stages[i];
        const double d = followFactor(leader.time, follower.time, follower.timeConstant);
        follower.time = followTime(leader.time, follower.time, d);
        slerpQuaternion(follower.rotation, follower.rotation, leader.rotation, float(d));
        normalizeQuaternion(follower.rotation);
    }
    if (!stages.empty()) {
        rotation = stages.back().rotation;
    }
}

void QuadSmooth::release()
{
    releaseStages(stages);
}

int32_t QuadSmooth::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writeF64(out, startTime);
    writeMatrix3(out, matrix);
    writeQuaternion(out, rotation);
    out.u32(uint32_t(stages.size()));
    for (const QuadStage& stage : stages) {
        out.f32(stage.timeConstant);
        writeQuaternion(out, stage.rotation);
        out.zeros(kStagePadding);
        writeF64(out, stage.time);
    }
    return out.result();
}

int32_t QuadSmooth::read(DataStream& stream)
{
    StreamReader in(stream);
    startTime = readF64(in);
    matrix = readMatrix3(in);
    rotation = readQuaternion(in);
    release();
    const uint32_t count = in.count(kStageSize);
    if (in.failed()) {
        return -1;
    }
    stages.resize(count);
    for (QuadStage& stage : stages) {
        stage.timeConstant = in.f32();
        stage.rotation = readQuaternion(in);
        in.skip(kStagePadding);
        stage.time = readF64(in);
    }
    // The saved stages go on from where they were: only their clocks restart, since saved
    // times belong to another run's clock.
    restartStageTimes();
    // Two stages give 64 + 2 * 32 = 128 bytes. If the stage data itself fails, the stages stay
    // allocated and the owner still has to release them.
    return in.ok() ? kHeaderSize + int32_t(count) * kStageSize : -1;
}

} // namespace qm
