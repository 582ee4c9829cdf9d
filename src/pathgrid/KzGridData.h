#pragma once

#include "core/math/Vector3.h"
#include "pathgrid/CellId.h"
#include "pathgrid/GridCell.h"
#include "pathgrid/GridLattice.h"
#include "pathgrid/GridLinks.h"
#include "pathgrid/GridModelHeader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class PathSearch;
template <typename T>
class ResourceEntry;

// A scene's walk grid: rows of cells along z, each cell with a quantised floor height,
// links to the neighbouring rows and to its own row, and a blocked bit that obstacles
// set at run time. Several cells of one row may share a lattice column (layers). Rows
// are kept in one dense array; cell ids name row index and place (CellId.h).
// Game-loop thread only.
class KzGridData {
public:
    static constexpr int32_t kSearchLimitOnRead = 2000;
    // Ids and links are 16-bit: at most this many rows and cells per row.
    static constexpr uint32_t kMaxCount = 32767;
    static constexpr float kHeightStep = 3.0518509e-05f; // 1 / 32767

    KzGridData();
    ~KzGridData();
    KzGridData(const KzGridData&) = delete;
    KzGridData& operator=(const KzGridData&) = delete;

    // The grid body: first row, height offset and scale, cell size, rows, three s16.
    // Bytes read, or -1 at the first failed read or a refused field (the grid is then
    // partly filled). Sets the search limit to 2000 and frees the search's pool.
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;
    // The whole ".grid" file: the model header, then the body.
    int32_t readFile(DataStream& stream);
    int32_t writeFile(DataStream& stream) const;
    // The resource loader's reader (PathGridDataManager).
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzGridData>& entry);

    // Replaces the rows (tools and tests build grids this way).
    void assign(const GridLattice& lattice, const std::vector<std::vector<GridCell>>& rows);

    // The cell under a point (see the .cpp), 0 when none.
    uint32_t cellAt(const Vector3& position, bool walkableOnly, float heightTolerance) const;
    // The walkable cell nearest to a point within range (negative: any), preferring
    // cells in front of a non-zero direction; 0 when none.
    uint32_t nearestWalkable(const Vector3& position, const Vector3& direction, float range) const;
    // Neighbours that are not blocked; 0 when missing, blocked, or the id names no cell.
    uint32_t neighbourPreviousRow(uint32_t id) const;
    uint32_t neighbourNextRow(uint32_t id) const;
    uint32_t neighbourLeft(uint32_t id) const;
    uint32_t neighbourRight(uint32_t id) const;
    // False, out untouched, for an id that names no cell.
    bool cellPosition(uint32_t id, Vector3& out) const;
    void setBlocked(bool blocked, std::span<const uint32_t> ids);

    // The A* route from start to goal (PathSearch.h); cells written to out.
    int32_t findPath(uint32_t start, uint32_t goal, std::vector<uint32_t>& out, float maximumDistance);

    // Empties the grid and frees the search's pool; logs "Release path finding grid
    // [%s]" when the resource log is on and a name is given.
    void release(const char* name);
    // The resource entry's hook before the grid is deleted.
    void releaseObjects() { release(resourceName_.c_str()); }
    // Whether releases of this grid are logged (the "resource_log" debug switch).
    void setReleaseLog(bool on) { releaseLog_ = on; }

    const GridLattice& lattice() const { return lattice_; }
    float cellSize() const { return lattice_.cellSize; }
    int32_t rowCount() const { return int32_t(rowStart_.size()) - 1; }
    int32_t rowSize(int32_t row) const { return rowStart_[size_t(row) + 1] - rowStart_[size_t(row)]; }
    int32_t cellCount() const { return int32_t(cells_.size()); }
    // The cell an id names, or null.
    const GridCell* cell(uint32_t id) const;
    int32_t searchLimit() const { return searchLimit_; }
    void setSearchLimit(int32_t limit) { searchLimit_ = limit; }
    GridModelHeader& modelHeader() { return modelHeader_; }
    // Links and side distances that lead outside their rows (treated as absent).
    int32_t brokenLinks() const { return links_.brokenLinks(); }
    // Bytes held by the cells, the links and the search's arrays.
    size_t memoryBytes() const;
    // Bytes held by the search's arrays alone (none before the first search).
    size_t searchMemoryBytes() const;
    // Nodes expanded by the last search.
    int32_t lastExpanded() const;

    // Dense index of a cell id (row start + place), -1 for an id that names no cell.
    int32_t denseIndex(uint32_t id) const;
    uint32_t idOfDense(int32_t d) const { return makeCellId(links_.row(d), d - rowStart_[size_t(links_.row(d))]); }
    const GridCell& denseCell(int32_t d) const { return cells_[size_t(d)]; }
    const GridLinks& links() const { return links_; }
    // World floor height of a cell.
    float floorHeight(const GridCell& cell) const;
    // Lattice index of a world coordinate: truncated, minus one below zero. Far or NaN
    // values map far outside any grid.
    int64_t latticeIndex(float v) const;

private:
    friend class PathSearch;

    bool readRows(class StreamReader& in);
    void rebuild();
    // Dense index of the first cell of a lattice column in a row, -1 none.
    int32_t firstOfColumn(int32_t row, int64_t column) const;
    void examinePlace(int64_t latticeRow, int64_t column, const Vector3& position, const Vector3& direction,
                      float& best, uint32_t& result) const;
    // The cell of a dense link unless it is blocked; 0 otherwise.
    uint32_t openCell(int32_t d) const;

    std::vector<GridCell> cells_;
    std::vector<int32_t> rowStart_{0};
    GridLinks links_;
    std::unique_ptr<PathSearch> search_;
    int32_t searchLimit_ = kSearchLimitOnRead;
    GridLattice lattice_;
    float inverseCellSize_ = 1.0f;
    int32_t columnLow_ = 0, columnHigh_ = -1;
    GridModelHeader modelHeader_;
    std::string resourceName_;
    bool releaseLog_ = false;
};

} // namespace qm
