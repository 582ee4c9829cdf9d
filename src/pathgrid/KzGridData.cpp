/*
 * Holds a walk grid as one dense array of cells plus the start of each row, and loads, saves,
 * edits and searches it. Links, inverse cell size and column range are derived by rebuild, while
 * the path search is made at the first valid findPath and dropped when the cells are replaced.
 * Callers name cells by id; denseIndex turns an id into an array position and is the range check
 * that cell, setBlocked and findPath share. Blocking a cell changes its height word and an
 * existing search, not the links.
 */
#include "pathgrid/KzGridData.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "pathgrid/GridLatticeBounds.h"
#include "pathgrid/PathSearch.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceEntry.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

void readCell(StreamReader& in, GridCell& cell)
{
    cell.column = int16_t(in.u16());
    cell.height = in.u16();
    cell.previousLink = int16_t(in.u16());
    cell.nextLink = int16_t(in.u16());
    cell.sides = in.u8();
    cell.reserved = in.u8();
}

void writeCell(StreamWriter& out, const GridCell& cell)
{
    out.u16(uint16_t(cell.column)).u16(cell.height).u16(uint16_t(cell.previousLink));
    out.u16(uint16_t(cell.nextLink)).u8(cell.sides).u8(cell.reserved);
}

} // namespace

KzGridData::KzGridData() = default;
// Defined where PathSearch is a complete type, which destroying search_ needs.
KzGridData::~KzGridData() = default;

int32_t KzGridData::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    search_.reset(); // the next search sizes its arrays for the new rows
    lattice_.firstRow = int16_t(in.u16());
    lattice_.heightOffset = in.f32();
    lattice_.heightScale = in.f32();
    lattice_.cellSize = in.f32();
    // A lattice out of bounds would turn every lookup into nonsense.
    if (in.ok() && latticeOutOfBounds(lattice_))
        in.fail();
    // Runs even after a rejected lattice: readRows then drops the old cells and returns false,
    // which leaves an empty grid.
    if (!readRows(in))
        return in.failureResult();
    for (int16_t& v : lattice_.extra)
        v = int16_t(in.u16());
    searchLimit_ = kSearchLimitOnRead;
    if (in.failed())
        return in.failureResult();
    rebuild();
    return stream.tell() - start;
}

bool KzGridData::readRows(StreamReader& in)
{
    // Every row holds at least its u32 cell count.
    const uint32_t rows = in.count(4, kMaxCount);
    cells_.clear();
    // Each row appends its end, so rows of 4, 0 and 2 cells give {0, 4, 4, 6} and a row's size is
    // the difference of two entries.
    rowStart_.assign(1, 0);
    for (uint32_t r = 0; r < rows && in.ok(); ++r) {
        const uint32_t count = in.count(GridCell::kStoredSize, kMaxCount);
        const size_t begin = cells_.size();
        cells_.resize(begin + count);
        for (uint32_t i = 0; i < count; ++i)
            readCell(in, cells_[begin + i]);
        rowStart_.push_back(int32_t(cells_.size()));
    }
    if (in.failed()) {
        rebuild(); // what was read stays usable
        return false;
    }
    return true;
}

int32_t KzGridData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    // The part before the rows takes 18 bytes, a row 4 plus 10 per cell, and the extras 6: one row
    // of 3 cells makes 18 + 34 + 6 = 58.
    out.u16(uint16_t(lattice_.firstRow)).f32(lattice_.heightOffset).f32(lattice_.heightScale);
    out.f32(lattice_.cellSize).u32(uint32_t(rowCount()));
    for (int32_t r = 0; r < rowCount(); ++r) {
        out.u32(uint32_t(rowSize(r)));
        for (int32_t d = rowStart_[size_t(r)]; d < rowStart_[size_t(r) + 1]; ++d)
            writeCell(out, cells_[size_t(d)]);
    }
    for (int16_t v : lattice_.extra)
        out.u16(uint16_t(v));
    return out.result();
}

int32_t KzGridData::readFile(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (!modelHeader_.read(in))
        return in.failureResult();
    if (const int32_t body = read(stream); body < 0)
        return body;
    // start was taken before the header, so a 58-byte body gives 118.
    return stream.tell() - start;
}

int32_t KzGridData::writeFile(DataStream& stream) const
{
    StreamWriter out(stream);
    modelHeader_.write(out);
    if (!out.ok())
        return out.result();
    // write counts with its own writer, so the header's size is added to its result.
    const int32_t body = write(stream);
    return body < 0 ? body : out.result() + body;
}

int32_t KzGridData::readHeader(DataStream& stream, ResourceEntry<KzGridData>& entry)
{
    // The grid is filled on its own and handed to the entry only after a successful read, so a
    // failure does not replace the entry's data.
    auto grid = std::make_unique<KzGridData>();
    const int32_t result = grid->readFile(stream);
    if (result < 0)
        return result;
    if (grid->brokenLinks() > 0)
        Log::warning("Path finding grid [%s]: %d links lead outside their rows and count as absent", entry.name(),
                     grid->brokenLinks());
    grid->resourceName_ = entry.name();
    grid->releaseLog_ = entry.context().database.resourceLog();
    entry.setData(std::move(grid));
    return result;
}

void KzGridData::assign(const GridLattice& lattice, const std::vector<std::vector<GridCell>>& rows)
{
    search_.reset();
    lattice_ = lattice;
    cells_.clear();
    rowStart_.assign(1, 0);
    for (const std::vector<GridCell>& row : rows) {
        cells_.insert(cells_.end(), row.begin(), row.end());
        rowStart_.push_back(int32_t(cells_.size()));
    }
    rebuild();
}

void KzGridData::rebuild()
{
    links_.build(cells_, rowStart_);
    inverseCellSize_ = 1.0f / lattice_.cellSize;
    // An empty grid keeps the range 0 to -1, which holds no column.
    columnLow_ = 0;
    columnHigh_ = -1;
    for (size_t i = 0; i < cells_.size(); ++i) {
        columnLow_ = i == 0 ? cells_[i].column : std::min<int32_t>(columnLow_, cells_[i].column);
        columnHigh_ = i == 0 ? cells_[i].column : std::max<int32_t>(columnHigh_, cells_[i].column);
    }
}

void KzGridData::release(const char* name)
{
    if (releaseLog_ && name && *name)
        Log::systemInfo("Release path finding grid [%s]", name);
    cells_ = {};
    // The single 0 means no rows, so ids find no cell until cells are read or assigned again. The
    // lattice is kept.
    rowStart_.assign(1, 0);
    search_.reset();
    rebuild();
}

int32_t KzGridData::denseIndex(uint32_t id) const
{
    // Id 0 gives row -1 and is rejected. Id 0x00030002 is row 1, index 2; if row 1 starts at 4 and
    // has at least 3 cells, that is dense index 6.
    const int32_t row = cellIdRow(id), index = cellIdIndex(id);
    if (row < 0 || index < 0 || row >= rowCount() || index >= rowSize(row))
        return -1;
    return rowStart_[size_t(row)] + index;
}

const GridCell* KzGridData::cell(uint32_t id) const
{
    const int32_t d = denseIndex(id);
    // The pointer leads into cells_ and must not be used once the cells are replaced or released.
    return d < 0 ? nullptr : &cells_[size_t(d)];
}

float KzGridData::floorHeight(const GridCell& cell) const
{
    // Masking drops the blocked bit, so blocking a cell does not change its floor height.
    return float(cell.height & GridCell::kHeightMask) * lattice_.heightScale * kHeightStep + lattice_.heightOffset;
}

void KzGridData::setBlocked(bool blocked, std::span<const uint32_t> ids)
{
    for (uint32_t id : ids) {
        const int32_t d = denseIndex(id);
        if (d < 0)
            continue;
        uint16_t& height = cells_[size_t(d)].height;
        // Blocking turns 0x1234 into 0x9234 and unblocking turns it back; repeating a call changes
        // nothing more.
        height = blocked ? uint16_t(height | GridCell::kBlocked) : uint16_t(height & GridCell::kHeightMask);
        // The search outlives single findPath calls, so it has to be told of the change as well.
        if (search_)
            search_->setBlocked(d, blocked);
    }
}

int32_t KzGridData::findPath(uint32_t start, uint32_t goal, std::vector<uint32_t>& out, float maximumDistance)
{
    out.clear();
    if (denseIndex(start) < 0 || denseIndex(goal) < 0)
        return 0;
    // Made on first use and kept for later searches; until then searchMemoryBytes and lastExpanded
    // return 0.
    if (!search_)
        search_ = std::make_unique<PathSearch>(*this);
    return search_->find(denseIndex(start), denseIndex(goal), out, maximumDistance);
}

size_t KzGridData::memoryBytes() const
{
    return cells_.capacity() * sizeof(GridCell) + rowStart_.capacity() * sizeof(int32_t) + links_.memoryBytes() +
           searchMemoryBytes();
}

size_t KzGridData::searchMemoryBytes() const
{
    return search_ ? search_->memoryBytes() : 0;
}

int32_t KzGridData::lastExpanded() const
{
    return search_ ? search_->expanded() : 0;
}

} // namespace qm
