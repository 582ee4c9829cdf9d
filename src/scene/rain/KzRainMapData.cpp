/*
 * Loads and saves a rain map, builds its randomised drop quads and manages the buffers they are
 * drawn from. The stored form has two parts, read in separate passes: a header with name and
 * setup, and the grid with its cell table and vertex segments. The header has to come first,
 * because the grid pass ends by building the template segment from the setup. allocate() then
 * uploads that template and fills the index buffer, and deallocate() undoes it. Two flags record
 * which of these states the object is in.
 */
#include "scene/rain/KzRainMapData.h"

#include "core/log/Log.h"
#include "core/math/Random.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/MeshStreamRecord.h"
#include "model/MeshStreamUpload.h"
#include "core/stream/RecordNames.h"
#include "scene/data/SceneFloats.h"

#include <cstdlib>

namespace qm {

namespace {

std::function<MeshDevice()>& deviceSource()
{
    // A local static is constructed on first use, so the source can be set without regard to the
    // initialisation order of other globals.
    static std::function<MeshDevice()> source;
    return source;
}

constexpr uint32_t kMeshMagic = 0x89efa012u;
constexpr int32_t kHeightNone = -1000;

} // namespace

void KzRainMapData::setDeviceSource(std::function<MeshDevice()> source)
{
    deviceSource() = std::move(source);
}

MeshDevice KzRainMapData::currentDevice()
{
    // Until a source is set the result is a default MeshDevice; allocate() returns false when the
    // one it gets carries no device.
    return deviceSource() ? deviceSource()() : MeshDevice{};
}

KzRainMapData::~KzRainMapData()
{
    freeAll();
}

int32_t KzRainMapData::readHeader(DataStream& stream, ResourceEntry<KzRainMapData>& entry)
{
    // The entry receives the data only after a successful read, so a failure leaves the entry as
    // it was.
    auto data = std::make_unique<KzRainMapData>(entry.name());
    const int32_t result = data->read(stream, true);
    if (result < 0)
        return result;
    entry.setData(std::move(data));
    return result;
}

int32_t KzRainMapData::read(DataStream& stream, bool headerMode)
{
    // Earlier tables and buffers go first, but the name and setup stay, which lets the grid pass
    // use what the header pass read.
    freeAll();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (headerMode) {
        name = readName16(in);
        setup.read(in);
        // The ranges are judged only when the whole setup was read; after a short read the
        // reader's failure is enough.
        if (const char* what = in.ok() ? setup.outOfRange() : nullptr) {
            Log::error("Rain map [%s]: %s out of range", name.c_str(), what);
            in.fail();
        }
    } else if (readGrid(in) < 0) {
        freeAll();
        return -1;
    }
    if (in.failed()) {
        freeAll();
        return -1;
    }
    if (!headerMode) {
        std::array<int16_t, kDrops> none;
        // Heights are stored in 1/32 units: -1000 * 32 = -32000 still fits an int16_t, and
        // buildSegment() turns it back into -1000.
        none.fill(int16_t(kHeightNone * 32));
        templateSegment.stream = buildSegment({0, 0, 0}, none);
    }
    flags |= kDataInMemory;
    return stream.tell() - start;
}

int32_t KzRainMapData::readGrid(StreamReader& in)
{
    gridWidth = in.i32();
    gridHeight = in.i32();
    origin = readVectorUnchecked(in);
    if (in.ok() && !withinScene(origin))
        return Log::error("Rain map [%s]: origin out of range", name.c_str()), -1;
    // The product below is formed in 64 bits. In 32 bits a grid of 65536 x 65536 would wrap to 0
    // and match an empty table.
    const uint32_t cells = in.count(4);
    // The table covers the grid exactly.
    if (in.failed() || gridWidth <= 0 || gridHeight <= 0 ||
        uint64_t(cells) != uint64_t(gridWidth) * uint64_t(gridHeight))
        return Log::error("Rain map [%s]: broken cell table", name.c_str()), -1;
    cellTable.resize(cells);
    for (int32_t& cell : cellTable)
        cell = in.i32();
    const uint32_t count = in.count(12 + uint64_t(kVertices) * 40);
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        // The three leading words are only peeked at to refuse a wrong type or size early. The
        // position is then set back, because readMeshStream() needs the record from its start.
        const int32_t at = in.stream().tell();
        const uint32_t magic = in.u32();
        const uint32_t type = in.u32();
        const uint32_t vertices = in.u32();
        if (in.failed() || magic != kMeshMagic)
            return -1;
        if (type != uint32_t(kStreamType))
            return Log::error("Invalid rain map vertex stream type"), -1;
        if (vertices != kVertices)
            return Log::error("Rain map [%s]: segment of %u vertices", name.c_str(), vertices), -1;
        in.stream().setPosition(at);
        RainSegment segment;
        if (readMeshStream(in.stream(), segment.stream) < 0 || !segment.stream)
            return -1;
        segments.push_back(std::move(segment));
    }
    return in.ok() ? 0 : -1;
}

int32_t KzRainMapData::write(DataStream& stream, bool headerMode) const
{
    StreamWriter out(stream);
    if (headerMode) {
        writeName16(out, name);
        setup.write(out);
        return out.result();
    }
    out.i32(gridWidth).i32(gridHeight).f32(origin.x).f32(origin.y).f32(origin.z);
    out.u32(uint32_t(cellTable.size()));
    for (int32_t cell : cellTable)
        out.i32(cell);
    out.u32(uint32_t(segments.size()));
    // Segments are written past the writer, so its byte count is taken now and theirs are added
    // one by one. The template is not written, as read() builds it anew.
    int32_t total = out.result();
    if (total < 0)
        return total;
    for (const RainSegment& s : segments) {
        // A segment without a stream makes the whole write fail.
        const int32_t written = s.stream ? writeMeshStream(stream, *s.stream) : -1;
        if (written < 0)
            return written;
        total += written;
    }
    return total;
}

int32_t KzRainMapData::cellEntry(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= gridWidth || row >= gridHeight)
        return -1;
    // Columns run fastest: with a width of 10, column 3 of row 2 is entry 23. The size test
    // matters after freeAll(), which clears the table but keeps the grid's width and height.
    const size_t at = size_t(column) + size_t(row) * size_t(gridWidth);
    return at < cellTable.size() ? cellTable[at] : -1;
}

std::unique_ptr<KzMeshStream> KzRainMapData::buildSegment(const Vector3& corner,
                                                          const std::array<int16_t, kDrops>& heights) const
{
    std::unique_ptr<KzMeshStream> mesh = KzMeshStream::create(kStreamType, kVertices);
    if (!mesh)
        return nullptr;
    // Both values are raised to at least 1, since one is used as a modulus and the other as a
    // divisor.
    const int32_t columns = std::max(1, setup.columnsUsed);
    const float atlas = float(std::max(1, setup.atlasColumns));
    static constexpr float kCorner[4][2] = {{-0.5f, 1.0f}, {-0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}};
    for (int32_t dx = 0; dx < 2; ++dx)
        for (int32_t dz = 0; dz < 2; ++dz)
            for (int32_t k = 0; k < 10; ++k)
                for (int32_t l = 0; l < 10; ++l) {
                    // The quad number depends on the cell and not on the loop order, and heights
                    // must use the same numbering: k 1, l 2, dx 1, dz 0 gives (12 * 2 + 1) * 2 + 0
                    // = 50. It runs from 0 to 399.
                    const uint32_t q = uint32_t(((k * 10 + l) * 2 + dx) * 2 + dz);
                    const float r1 = float(randomUnit());
                    const float r2 = float(randomUnit());
                    const float r3 = float(randomUnit());
                    const float r4 = float(randomUnit());
                    // Drops sit on a half-unit grid. With random values from 0 to 1 the shift is
                    // at most 0.25 either way, so k 3 and dx 1 give an x between 3.25 and 3.75
                    // from the corner.
                    const float position[3] = {corner.x + float(k) + float(dx) * 0.5f + r1 * 0.5f - 0.25f,
                                               float(heights[q]) / 32.0f,
                                               corner.z + float(l) + float(dz) * 0.5f + r2 * 0.5f - 0.25f};
                    // With 8 splash frames, a scale of 2, bounds 10 and 20 and r3 at 0.5, the
                    // cycle is 8 + 2 * 15 = 38.
                    const float cycle = float(setup.splashFrames) +
                                        float(setup.cycleScale) *
                                            (setup.cycleLower + r3 * (setup.cycleUpper - setup.cycleLower));
                    // The x of the normal carries a random point within the drop's cycle, not a
                    // direction, so the drops are out of step.
                    const float normal[3] = {r4 * cycle, 1.0f, 0.0f};
                    const int32_t column = std::rand() % columns;
                    // All four vertices share one position; only the texture coordinates tell the
                    // corners apart. Corners 2 and 3 are the right side and take the next atlas
                    // column's edge.
                    for (uint32_t c = 0; c < 4; ++c) {
                        const uint32_t v = q * 4 + c;
                        const float u = float(column + (c >= 2 ? 1 : 0)) / atlas;
                        const float uv1[2] = {u, cycle};
                        mesh->set(v, VertexComponent::TexCoord0, kCorner[c]);
                        mesh->set(v, VertexComponent::TexCoord1, uv1);
                        mesh->set(v, VertexComponent::Normal, normal);
                        mesh->set(v, VertexComponent::Position, position);
                    }
                }
    return mesh;
}

bool KzRainMapData::fillIndices()
{
    auto* out = static_cast<uint16_t*>(indices.lock(0));
    if (!out)
        return false;
    // Each quad becomes two triangles: quad 5 gives 20, 21, 22 and 23, 20, 22. kIndices must cover
    // six entries per drop, and the highest vertex number must fit 16 bits.
    for (uint32_t q = 0; q < kDrops; ++q)
        for (uint32_t i : {0u, 1u, 2u, 3u, 0u, 2u})
            *out++ = uint16_t(q * 4 + i);
    indices.unlock();
    return true;
}

bool KzRainMapData::allocate(const char*)
{
    if (flags & kAllocated)
        return Log::error("Can't twice allocate rain map [%s] buffer.", name.c_str());
    const MeshDevice device = currentDevice();
    if (!device.target.device)
        return false;
    // The flag is set before the work so that deallocate(), called on failure, accepts the
    // half-built state and releases it.
    flags |= kAllocated;
    bool ok = true;
    // The template exists only after a grid read; a map with just its header fails here.
    if (!templateSegment.stream)
        ok = Log::error("Expected vertices source for rain map segment data");
    else if (!templateSegment.stream->uploaded && !uploadMeshStream(0, device.target, *templateSegment.stream))
        ok = Log::error("Can't allocate empty rain map stream");
    if (ok && !indices.create(device.target, kIndices))
        ok = Log::error("Can't allocate rain map index buffer");
    if (ok && !fillIndices())
        ok = Log::error("Can't allocate rain map index buffer");
    if (!ok)
        deallocate();
    return ok;
}

void KzRainMapData::deallocate()
{
    // Only buffers are given up here; the cell table and the segments stay until freeAll().
    if (!(flags & kAllocated)) {
        Log::error("Can't deallocate rain map [%s]: Allocate first", name.c_str());
        return;
    }
    if (templateSegment.stream)
        templateSegment.stream->releaseBuffer();
    for (RainSegment& s : segments)
        if (s.stream)
            s.stream->releaseBuffer();
    if (indices.locked())
        indices.unlock();
    indices.release();
    flags &= ~kAllocated;
}

void KzRainMapData::freeAll()
{
    // Buffers go before the streams are destroyed, because deallocate() walks those streams to
    // release them. The flag test keeps it from logging an error when nothing was allocated.
    if (flags & kAllocated)
        deallocate();
    cellTable.clear();
    templateSegment.stream.reset();
    segments.clear();
    flags &= ~kDataInMemory;
}

} // namespace qm
