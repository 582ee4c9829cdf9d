/*
 * Records where the main character has walked and picks from that trail a spot where a companion
 * can stand. A completed update drops the oldest point if the list is full, tries to add the
 * character's position, then refreshes distance, facing and range flag of the points and sorts
 * them nearest first. findFreePose relies on that order and those flags, so its answer is only as
 * fresh as the last completed update. Without a host nothing is added and no pose is found.
 */
#include "pathfind/SceneTrail.h"

#include "core/math/MathStream.h"
#include "core/math/VectorMath.h"
#include "core/stream/DataStream.h"
#include "core/time/FrameTimeStep.h"
#include "core/volume/IntersectionOBBox.h"
#include "pathfind/TrailHost.h"

#include <bit>
#include <utility>

namespace qm {

namespace {

constexpr float kSpacing = 1.0f;
constexpr float kStandRaise = 1.0f;
constexpr Vector3 kStandBox{0.7f, 1.0f, 0.7f};

float distanceBetween(const Vector3& a, const Vector3& b)
{
    return length(a - b);
}

} // namespace

SceneTrail::SceneTrail(std::unique_ptr<TrailHost> host) : host_(std::move(host)) {}

SceneTrail::~SceneTrail() = default;

void lookAtFrame(const Vector3& forward, Matrix3& out)
{
    // For forward (1, 0, 0) the side comes out as (0, 0, 1). A sloping forward is not flattened,
    // so rows 0 and 1 are then not perpendicular.
    out.row[0] = forward;
    out.row[1] = {0.0f, 1.0f, 0.0f};
    if (const Vector3 side = normalisedOrZero({-forward.z, 0.0f, forward.x}); side != Vector3{})
        out.row[2] = side;
}

void SceneTrail::update(const FrameTimeStep& step)
{
    if (host_ && !host_->mainDialogPlaying())
        update(step.game.time);
}

bool SceneTrail::update(double time)
{
    Vector3 character;
    if (!host_ || !host_->mainCharacterPosition(character))
        return false;
    // Makes room before adding. Points stamped at or after time cannot be removed, so the size
    // check ends the loop when a pass removes nothing; the list may then stay at or above the
    // limit.
    while (points.size() >= kMaxPoints) {
        const size_t before = points.size();
        removeOldest(time);
        if (points.size() == before)
            break;
    }
    addPoint(character, time);
    for (TrailPoint& point : points) {
        point.distance = distanceBetween(character, point.position);
        // On the point itself there is no direction: the point keeps its facing.
        if (const Vector3 toward = normalisedOrZero(character - point.position); toward != Vector3{})
            lookAtFrame(toward, point.rotation);
        // Both ends count as in range: with the defaults 1.5 and 4.0, a point at 4.0 is near and
        // one at 1.0 is not.
        point.near = point.distance >= minimumDistance && point.distance <= maximumDistance ? 1 : 0;
    }
    for (size_t i = 0; i < points.size(); ++i)
        for (size_t j = i + 1; j < points.size(); ++j)
            if (points[j].distance < points[i].distance)
                std::swap(points[i], points[j]);
    return true;
}

// The oldest point before now goes; the last point takes its place.
void SceneTrail::removeOldest(double time)
{
    size_t oldest = points.size();
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].time < time && (oldest == points.size() || points[i].time < points[oldest].time))
            oldest = i;
    if (oldest == points.size())
        return;
    // Filling the gap from the back breaks the distance order, which update restores by sorting
    // afterwards.
    points[oldest] = points.back();
    points.pop_back();
}

void SceneTrail::addPoint(const Vector3& position, double time)
{
    TrailPoint point;
    point.time = time;
    point.position = position;
    // isOnPathGrid may move the point onto its cell, so the spacing below is measured from the
    // moved position.
    if (!host_ || !host_->isOnPathGrid(point.position))
        return;
    for (const TrailPoint& stored : points)
        if (distanceBetween(stored.position, point.position) <= kSpacing)
            return;
    points.push_back(point);
}

bool SceneTrail::findFreePose(Pose& out) const
{
    if (!host_)
        return false;
    for (const TrailPoint& point : points) {
        if (!point.near)
            continue;
        Pose frame{point.rotation, point.position};
        Pose raised = frame;
        raised.translation.y += kStandRaise;
        IntersectionOBBox box;
        box.setMatrixAndExtents(raised, kStandBox);
        if (host_->meetsMainCharacter(box) || host_->intersectScene(box))
            continue;
        out = frame;
        return true;
    }
    return false;
}

int32_t SceneTrail::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(uint32_t(points.size()));
    // A point takes 8 + 36 + 12 + 4 + 1 + 3 = 64 bytes, the size read passes as kStoredSize.
    for (const TrailPoint& point : points) {
        writeF64(out, point.time);
        writeMatrix3(out, point.rotation);
        writeVector(out, point.position);
        out.f32(point.distance).u8(point.near).bytes(point.reserved, 3);
    }
    out.u32(std::bit_cast<uint32_t>(maximumDistance)).u32(std::bit_cast<uint32_t>(minimumDistance));
    return out.result();
}

int32_t SceneTrail::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    points.clear();
    StreamReader in(stream);
    // Points go into a local list first, so a failed read leaves the trail empty instead of half
    // filled, with both distances unchanged.
    std::vector<TrailPoint> read(in.count(TrailPoint::kStoredSize));
    for (TrailPoint& point : read) {
        point.time = readF64(in);
        point.rotation = readMatrix3(in);
        point.position = readVector(in);
        point.distance = in.f32();
        point.near = in.u8();
        in.bytes(point.reserved, 3);
    }
    const uint32_t maximum = in.u32();
    const uint32_t minimum = in.u32();
    if (in.failed())
        return -1;
    points = std::move(read);
    maximumDistance = std::bit_cast<float>(maximum);
    minimumDistance = std::bit_cast<float>(minimum);
    return stream.tell() - start;
}

} // namespace qm
