// The per-object, per-frame math: pose products, slerp and culling tests.
#include "core/math/Pose.h"
#include "core/math/Quaternion.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace qm;

Pose turnedPose(float angle, const Vector3& at)
{
    Pose pose;
    // The axis (0, 0.6, 0.8) already has length 1, since 0.36 + 0.64 = 1.
    rotationFromAxisAngle(pose.rotation, angle, 0, 0.6f, 0.8f);
    pose.translation = at;
    return pose;
}

void multiplyPose(benchmark::State& state)
{
    Pose a = turnedPose(0.3f, {1, 2, 3});
    const Pose b = turnedPose(-0.2f, {0.1f, 0, 0});
    for (auto _ : state) {
        // The product lands back in a, so each multiplication depends on the one before and they
        // can't overlap freely. b turns about the same axis and shifts across it, so a's position
        // circles rather than running away, rounding aside.
        multiplyPoses(a, b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(multiplyPose);

void slerp(benchmark::State& state)
{
    const Quaternion a = identityQuaternion();
    // A turn of 1.2 radians about y, written with its half angle. Its dot product with the
    // identity is cos 0.6, about 0.83, so the two ends are neither equal nor opposed.
    const Quaternion b{0, std::sin(0.6f), 0, std::cos(0.6f)};
    float t = 0;
    for (auto _ : state) {
        Quaternion out;
        slerpQuaternion(a, out, b, t);
        benchmark::DoNotOptimize(out);
        // The test comes after the use, so the first t just above 1 is still sampled before the
        // sweep restarts at 0.
        t = t > 1 ? 0 : t + 0.001f;
    }
}
BENCHMARK(slerp);

IntersectionFrustum camera()
{
    IntersectionFrustum frustum;
    frustum.setPerspective(90, 70, 0.5f, 200);
    frustum.setView(Pose{}, turnedPose(0.4f, {0, 2, 0}));
    return frustum;
}

// Boxes scattered around the camera: some inside, some beyond a plane, some far away.
std::vector<IntersectionOBBox> scatteredBoxes()
{
    std::vector<IntersectionOBBox> boxes(256);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const float f = float(i);
        // Fixed formulas give the same boxes on every run: box 10 stands near (-32.6, 15.1, -10)
        // with extents {2, 1, 2}.
        boxes[i].setMatrixAndExtents(turnedPose(f * 0.1f, {std::sin(f) * 60, std::cos(f * 0.7f) * 20, -f}),
                                     {1 + std::fmod(f, 3.0f), 1, 2});
    }
    return boxes;
}

void frustumAgainstBoxes(benchmark::State& state)
{
    const IntersectionFrustum frustum = camera();
    const std::vector<IntersectionOBBox> boxes = scatteredBoxes();
    for (auto _ : state) {
        int visible = 0;
        for (const IntersectionOBBox& box : boxes)
            visible += frustum.intersects(box) ? 1 : 0;
        // Without a use of the count the compiler could drop the tests.
        benchmark::DoNotOptimize(visible);
    }
    // Counts single box tests, 256 to an iteration, so the reported rate is per box.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boxes.size()));
}
BENCHMARK(frustumAgainstBoxes);

void boxAgainstBoxes(benchmark::State& state)
{
    const std::vector<IntersectionOBBox> boxes = scatteredBoxes();
    IntersectionOBBox mover;
    // Box 7 has this same turn (7 * 0.1), so the run includes a pair with parallel axes.
    mover.setMatrixAndExtents(turnedPose(0.7f, {0, 0, -40}), {8, 20, 40});
    for (auto _ : state) {
        int hits = 0;
        for (const IntersectionOBBox& box : boxes)
            hits += mover.intersects(box) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(boxes.size()));
}
BENCHMARK(boxAgainstBoxes);

} // namespace

BENCHMARK_MAIN();
