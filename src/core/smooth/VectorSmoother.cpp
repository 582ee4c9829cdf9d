/*
 * Smooths a vector through a chain of stages, each one after the first blended toward its
 * predecessor, and saves or loads that chain. setTarget feeds stage 0, and the output changes only
 * when update has carried the motion to the last stage. A stage time of 0 means unset, and update
 * replaces it with its own time.
 */
#include "core/smooth/VectorSmoother.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/smooth/SmootherStages.h"

#include <algorithm>

namespace qm {

namespace {

constexpr int32_t kHeaderSize = 8 + 12 + 4;
constexpr int32_t kStageSize = 24;

} // namespace

VectorSmoother::~VectorSmoother()
{
    if (!stages.empty()) {
        Log::error("Release vector smoother before destructor call");
    }
}

void VectorSmoother::setStageTimes(int n, float first, float step)
{
    setStageTimeConstants(stages, n, first, step);
}

void VectorSmoother::setTarget(const Vector3& v, double now)
{
    if (!stages.empty()) {
        stages[0].value = v;
        stages[0].time = now;
    }
}

void VectorSmoother::reset(const Vector3& v, double now)
{
    value = v;
    for (VectorStage& stage : stages) {
        stage.value = v;
        stage.time = now;
    }
    update(now);
}

void VectorSmoother::restartClock()
{
    // With the times unset, the next update starts followers at its own time, so the pause before
    // it does not count as elapsed time and cause a jump.
    for (VectorStage& stage : stages) {
        stage.time = 0.0;
    }
}

void VectorSmoother::update(double now)
{
    for (size_t i = 1; i < stages.size(); ++i) {
        const VectorStage& leader = stages[i - 1];
        VectorStage& follower = stages[i];
        if (follower.time == 0.0) {
            follower.time = now;
        }
        // Stage 0 is not stamped by this loop, so an unset target time counts as now.
        const double leaderTime = leader.time == 0.0 ? now : leader.time;
        const double d = followFactor(leaderTime, follower.time, follower.timeConstant);
        follower.time = followTime(leaderTime, follower.time, d);
        // With d = 0.25, a follower at 8 and a leader at 16 give 8 * 0.75 + 16 * 0.25 = 10.
        follower.value = follower.value * float(1.0 - d) + leader.value * float(d);
    }
    if (!stages.empty()) {
        // With no stages, value keeps what reset or read last gave it.
        value = stages.back().value;
    }
}

void VectorSmoother::release()
{
    releaseStages(stages);
}

int32_t VectorSmoother::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writeF64(out, time);
    writeVector(out, value);
    out.u32(uint32_t(stages.size()));
    for (const VectorStage& stage : stages) {
        out.f32(stage.timeConstant);
        writeVector(out, stage.value);
        writeF64(out, stage.time);
    }
    return out.result();
}

int32_t VectorSmoother::read(DataStream& stream, bool keepClock)
{
    StreamReader in(stream);
    time = readF64(in);
    value = readVector(in);
    release();
    const uint32_t count = in.count(kStageSize);
    if (in.failed()) {
        return -1;
    }
    stages.resize(count);
    for (VectorStage& stage : stages) {
        stage.timeConstant = in.f32();
        stage.value = readVector(in);
        stage.time = readF64(in);
    }
    // Kept times make sense only if the caller's clock continues from the saved one.
    if (!keepClock) {
        restartClock();
    }
    return in.ok() ? kHeaderSize + int32_t(count) * kStageSize : -1;
}

} // namespace qm
