#include "pathfind/SceneTrail.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

int32_t SceneTrail::write(DataStream& stream) const
{
    StreamWriter writer(stream);
    writer.u32(uint32_t(points.size()));
    for (const Vector3& point : points)
        writer.f32(point.x).f32(point.y).f32(point.z);
    writer.f32(spacing).f32(followDistance);
    return writer.result();
}

int32_t SceneTrail::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    std::vector<Vector3> read(reader.count(12));
    for (Vector3& point : read)
        point = {reader.f32(), reader.f32(), reader.f32()};
    const float readSpacing = reader.f32();
    const float readFollow = reader.f32();
    if (!reader.ok())
        return -1;
    points = std::move(read);
    spacing = readSpacing;
    followDistance = readFollow;
    return stream.tell() - start;
}

} // namespace qm
