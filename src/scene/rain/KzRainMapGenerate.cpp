// Rain generation: the scene traced from above, its ground sampled into 10 x 10 cells of
// 400 drops each. The game cannot write the result, so generation always ends refused.
#include "scene/rain/KzRainMapData.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "model/KzMeshStream.h"
#include "scene/rain/RainHeightImages.h"
#include "scene/rain/RainMapRenderTracer.h"
#include "scene/rain/RainTraceArea.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

constexpr float kNoGround = RainHeightImages::kNoGround;

// Heights are stored at 32 steps a unit in 16 bits; higher ground is cut to the top step.
int16_t storedHeight(float height)
{
    const double steps = std::trunc(double(height) * 32.0);
    return int16_t(std::clamp(steps, double(std::numeric_limits<int16_t>::min()),
                              double(std::numeric_limits<int16_t>::max())));
}

// The 400 heights of a cell in drop order; false when none of them has ground.
bool sampleCell(const RainHeightImages& heights, float cornerX, float cornerZ,
                std::array<int16_t, KzRainMapData::kDrops>& out)
{
    bool ground = false;
    for (int32_t k = 0; k < 10; ++k)
        for (int32_t l = 0; l < 10; ++l)
            for (int32_t dx = 0; dx < 2; ++dx)
                for (int32_t dz = 0; dz < 2; ++dz) {
                    const float h = heights.heightAt(cornerX + float(k) + float(dx) * 0.5f,
                                                     cornerZ + float(l) + float(dz) * 0.5f);
                    ground = ground || h > kNoGround;
                    out[size_t(((k * 10 + l) * 2 + dx) * 2 + dz)] = storedHeight(h);
                }
    return ground;
}

} // namespace

bool KzRainMapData::importFromTracer(const RainHeightImages& heights, const RainTraceArea& area)
{
    freeAll();
    const int32_t width = area.gridWidth(), height = area.gridHeight();
    if (width <= 0 || height <= 0)
        return Log::error("Can't import rain map from rain render tracer");
    gridWidth = width;
    gridHeight = height;
    origin = {area.centreX - float(width) * kCellSize * 0.5f, area.min.y, area.centreZ - float(height) * kCellSize * 0.5f};
    cellTable.assign(size_t(width) * size_t(height), -1);
    std::array<int16_t, kDrops> samples;
    for (int32_t column = 0; column < width; ++column)
        for (int32_t row = 0; row < height; ++row) {
            const Vector3 corner{origin.x + float(column) * kCellSize, 0.0f, origin.z + float(row) * kCellSize};
            if (!sampleCell(heights, corner.x, corner.z, samples))
                continue;
            RainSegment segment;
            segment.stream = buildSegment(corner, samples);
            if (!segment.stream)
                return Log::error("Can't import rain map from rain render tracer");
            cellTable[size_t(column) + size_t(row) * size_t(width)] = int32_t(segments.size());
            segments.push_back(std::move(segment));
        }
    flags |= kDataInMemory;
    return true;
}

bool KzRainMapData::generate(const Vector3& modelsMin, const Vector3& modelsMax, const RainGenerationPaths& paths)
{
    freeAll();
    RainMapRenderTracer tracer(paths.imageFolder);
    const RainTraceArea area = RainTraceArea::fromBounds(modelsMin, modelsMax, setup);
    if (area.empty())
        return Log::error("Can't render rain for scene [%s]", name.c_str());
    if (!tracer.init(area.textureWidth, area.textureHeight))
        return false;
    if (!tracer.renderAll(area))
        return Log::error("Can't render rain for scene [%s]", name.c_str());
    if (!importFromTracer(tracer.heights(), area))
        return false;
    MemoryStream data;
    const int32_t written = write(data, false);
    freeAll();
    tracer.destroyImages();
    if (written < 0)
        return Log::error("Can't save rain map data to  RAM file");
    // Refused before the file is opened: an existing rain data file is never truncated.
    Log::error("Stream save not possible in release exe");
    return Log::error("Can't save rain data [%s] to file [%s]", name.c_str(), paths.dataFile.c_str());
}

} // namespace qm
