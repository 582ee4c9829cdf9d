#pragma once

#include "core/math/Vector3.h"
#include "model/KzMesh.h"
#include "model/KzMeshStream.h"
#include "render/GpuIndexBuffer.h"
#include "resources/manager/ResourceEntry.h"
#include "scene/rain/RainSetup.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class RainHeightImages;
struct RainTraceArea;

// Where rain generation puts the traced images (none: kept in memory) and the data file it
// would write.
struct RainGenerationPaths {
    std::string imageFolder;
    std::string dataFile;
};

// The drops of one 10 x 10 cell of ground: 400 drops of four corners each.
struct RainSegment {
    bool visible = false;
    std::unique_ptr<KzMeshStream> stream;
};

// A scene's rain map: the setup, the grid of 10-unit cells over the scene with the segment of
// each cell that has ground, and the index buffer all segments share. ".rain" holds the name
// and setup, ".raindata" the grid and segments.
class KzRainMapData {
public:
    static constexpr int32_t kStreamType = 16;
    static constexpr uint32_t kDrops = 400;
    static constexpr uint32_t kVertices = kDrops * 4;
    static constexpr uint32_t kIndices = kDrops * 6;
    static constexpr float kCellSize = 10.0f;
    static constexpr uint32_t kDataInMemory = 2;
    static constexpr uint32_t kAllocated = 4;

    static int32_t readHeader(DataStream& stream, ResourceEntry<KzRainMapData>& entry);
    // The device rain maps are allocated on.
    static void setDeviceSource(std::function<MeshDevice()> source);
    static MeshDevice currentDevice();

    explicit KzRainMapData(std::string name = {}) : name(std::move(name)) {}
    ~KzRainMapData();

    // Header mode reads the ".rain" layout, data mode the ".raindata" layout (then builds the
    // template segment). Bytes read or negative.
    int32_t read(DataStream& stream, bool headerMode);
    int32_t write(DataStream& stream, bool headerMode) const;
    int32_t readData(DataStream& stream, const char*) { return read(stream, false); }

    bool allocate(const char* name);
    void deallocate();
    // Everything the data mode read: device buffers, cell table and segments.
    void freeAll();

    // The segment index of a cell, -1 outside the grid or without ground.
    int32_t cellEntry(int32_t column, int32_t row) const;
    // The 1600 vertices of a cell from its 400 heights (32 per unit), -1000 meaning no ground.
    std::unique_ptr<KzMeshStream> buildSegment(const Vector3& corner, const std::array<int16_t, kDrops>& heights) const;

    // Rain generation (KzRainMapGenerate.cpp): traces the models' bounds cut to the setup's
    // bounds from above and builds the grid; the game cannot write the result: false.
    bool generate(const Vector3& modelsMin, const Vector3& modelsMax, const RainGenerationPaths& paths);
    // The grid over the area and a segment for each cell with ground; false for an empty area.
    bool importFromTracer(const RainHeightImages& heights, const RainTraceArea& area);

    std::string name;
    uint32_t flags = 0;
    RainSetup setup;
    int32_t gridWidth = 0;
    int32_t gridHeight = 0;
    Vector3 origin;
    std::vector<int32_t> cellTable;
    std::vector<RainSegment> segments;
    RainSegment templateSegment;
    GpuIndexBuffer indices;

private:
    int32_t readGrid(StreamReader& in);
    bool fillIndices();
};

} // namespace qm
