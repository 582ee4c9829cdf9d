/*
 * Ties a route to a shared grid resource: cell queries give a start and a goal, findPath fills
 * pathCells_, and buildPathPoints turns the cells into world points and a smoothed line. The cells
 * are the saved state and both point lists are derived from them, so code that replaces the cells
 * clears the lists for a later rebuild. Building sets or clears kHasPath, which in turn decides
 * whether push may register the grid with its record.
 */
#include "pathfind/Grid.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/math/VectorMath.h"

#include <algorithm>

namespace qm {

namespace {

// A character this far above its cell's floor is searched for instead.
constexpr float kFloorReach = 2.0f;
constexpr float kStandRange = 3.0f;
constexpr float kTargetRange = 10.0f;
constexpr float kNoTolerance = -1.0f;

} // namespace

Grid* Grid::createInScene(bool forLoading, Record& record, GameObject* owner, const char* name)
{
    const ResourceEntry<KzGridData>& entry = record.entry();
    // The flag alone does not refuse: a record that still holds data gets its grid.
    if (entry.has(ResourceEntryBase::UNAVAILABLE) && !entry.data())
        return nullptr;
    return new Grid(record, owner, forLoading ? "" : name);
}

Grid::Grid(Record& record, GameObject* owner, const char* name)
    : GameObject(record.name()), record_(record), owner_(owner),
      name_(std::string(name ? name : "").substr(0, kMaxName)), settings_(readPathFindSettings())
{
}

Grid::~Grid()
{
    // The record was given a reference to this object by push, so it has to be returned before the
    // object is gone.
    if (flags_ & kPushed) {
        Log::error("Grid Destructor: Object [%s] is registered: Unregister before release", name_.c_str());
        pop();
    }
    release();
}

int32_t Grid::parentSceneId() const
{
    if (!owner_) {
        GameObject::error(this, "Memory broken in GameObject index access");
        return 0;
    }
    return owner_->id();
}

bool Grid::push()
{
    if (flags_ & kPushed)
        return Log::error("Can't push object [%s] twice", name_.c_str());
    if (!(flags_ & kHasPath))
        return Log::error("Can't push invisible grid: push only at visible phase");
    if (!record_.pushReference(*this))
        return false;
    // Set only once the record has accepted the reference, so pop never returns one that was not
    // taken.
    flags_ |= kPushed;
    return true;
}

bool Grid::pop()
{
    if (!(flags_ & kPushed))
        return Log::error("Can't pop grid [%s]: push first", name_.c_str());
    record_.popReference(*this);
    flags_ &= ~kPushed;
    return true;
}

void Grid::release()
{
    // kPushed stays as it is, so a registered grid must still be popped after a release.
    flags_ &= ~kHasPath;
    pathPoints_.clear();
    smoothed_.clear();
    pathCells_.clear();
    pathCells_.shrink_to_fit();
}

KzGridData* Grid::gridData()
{
    ResourceEntry<KzGridData>& entry = record_.entry();
    // An entry marked unavailable is not loaded again; without data it goes straight to the
    // message.
    if (!entry.data() && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    if (KzGridData* data = entry.data(); data && entry.has(ResourceEntryBase::HEADER_LOADED))
        return data;
    Log::error("Can't find grid [%s]", record_.name());
    return nullptr;
}

uint32_t Grid::cellAt(const Vector3& position)
{
    KzGridData* grid = gridData();
    if (!grid)
        return 0;
    const uint32_t cell = grid->cellAt(position, true, kNoTolerance);
    // Only height above the floor counts: at y 5 a floor at 3.5 keeps the cell, while a floor at
    // 2.5 leads to the search. A position below the floor gives a negative difference and keeps
    // the cell.
    if (cell && position.y - grid->floorHeight(*grid->cell(cell)) < kFloorReach)
        return cell;
    return grid->nearestWalkable(position, {}, kStandRange);
}

uint32_t Grid::cellNear(const Vector3& from, const Vector3& target)
{
    KzGridData* grid = gridData();
    if (!grid)
        return 0;
    const uint32_t cell = grid->cellAt(target, true, kNoTolerance);
    if (cell && target.y - grid->floorHeight(*grid->cell(cell)) < kFloorReach)
        return cell;
    // Towards the from side first; with from above the target no side is preferred.
    const Vector3 origin{target.x, cell ? from.y : target.y, target.z};
    return grid->nearestWalkable(origin, horizontalDirection(target, from), kTargetRange);
}

bool Grid::findPath(uint32_t start, uint32_t goal, float maximumDistance)
{
    pathPoints_.clear();
    smoothed_.clear();
    KzGridData* grid = gridData();
    if (!grid)
        return false;
    grid->findPath(start, goal, pathCells_, maximumDistance);
    // Building can shorten the cells, so the result is taken afterwards. progress_ is not reset
    // here; setEndPose does that for a new route.
    buildPathPoints();
    return !pathCells_.empty();
}

void Grid::cellPosition(uint32_t id, Vector3& out)
{
    if (KzGridData* grid = gridData())
        grid->cellPosition(id, out);
}

// Saved cells that name no cell of the grid end the route there.
bool Grid::buildPathPoints()
{
    // Points already present count as current, so pathPoints_ must be cleared whenever pathCells_
    // changes, or the old route stays in use.
    if (pathPoints_.empty()) {
        KzGridData* grid = gridData();
        if (!grid)
            return false;
        for (size_t i = 0; i < pathCells_.size(); ++i) {
            Vector3 point;
            if (!grid->cellPosition(pathCells_[i], point)) {
                // Cutting the cells as well keeps one point per cell; checkObstacles needs this
                // when it turns progress_ into a cell index.
                pathCells_.resize(i);
                break;
            }
            pathPoints_.push_back(point);
        }
        smoothed_.clear();
        flags_ = pathPoints_.empty() ? flags_ & ~kHasPath : flags_ | kHasPath;
    }
    if (smoothed_.empty() && !pathPoints_.empty())
        smooth();
    return (flags_ & kHasPath) != 0;
}

int32_t Grid::writeState(DataStream& stream)
{
    // The field order must match readState. The point lists are left out because they can be
    // rebuilt from the cells.
    StreamWriter out(stream);
    out.shortLengthString(name_, kMaxName).u32(flags_);
    writePose(out, endPose_);
    out.u32(uint32_t(pathCells_.size()));
    for (uint32_t cell : pathCells_)
        out.u32(cell);
    out.i32(progress_);
    writeVector(out, movement_);
    writeVector(out, head_);
    return out.result();
}

// A loaded grid is not registered with its resource: the pushed bit goes.
int32_t Grid::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    name_.clear();
    StreamReader in(stream);
    std::string name = in.shortLengthString(kMaxName);
    const uint32_t flags = in.u32();
    const Pose end = readPose(in);
    std::vector<uint32_t> cells(in.count(4));
    for (uint32_t& cell : cells)
        cell = in.u32();
    const int32_t progress = in.i32();
    const Vector3 movement = readVector(in);
    const Vector3 head = readVector(in);
    // The values wait in locals until the whole block is read, so a failure leaves the old route
    // and flags alone; only the name is already empty.
    if (in.failed())
        return -1;
    name_ = std::move(name);
    flags_ = flags & ~kPushed;
    endPose_ = end;
    pathCells_ = std::move(cells);
    // Only the lower end is limited here; updateProgress and steer cope with a value beyond the
    // route.
    progress_ = std::max(progress, 0);
    movement_ = movement;
    head_ = head;
    pathPoints_.clear();
    smoothed_.clear();
    return stream.tell() - start;
}

} // namespace qm
