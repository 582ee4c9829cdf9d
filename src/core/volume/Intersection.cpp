/*
 * Creates bounding volumes from a kind number and stores them as a kind word followed by the
 * volume's own data. Reading creates the object first and then lets it read its body through the
 * virtual read.
 */
#include "core/volume/Intersection.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"

namespace qm {

std::unique_ptr<Intersection> createIntersection(uint32_t kind)
{
    switch (kind) {
    case Intersection::Box:
        return std::make_unique<IntersectionOBBox>();
    case Intersection::Sphere:
        return std::make_unique<IntersectionSphere>();
    case Intersection::Frustum:
        return std::make_unique<IntersectionFrustum>();
    case Intersection::None:
        return nullptr;
    default:
        Log::error("Unsupported intersection type");
        return nullptr;
    }
}

int32_t writeIntersection(DataStream& stream, const Intersection* volume)
{
    StreamWriter out(stream);
    out.u32(volume ? volume->kind() : Intersection::None);
    if (!out.ok() || !volume) {
        return out.result();
    }
    // The volume returns only its own byte count, so the kind word's bytes are added below.
    const int32_t body = volume->write(stream);
    return body < 0 ? body : out.result() + body;
}

int32_t readIntersection(DataStream& stream, std::unique_ptr<Intersection>& out)
{
    out.reset();
    StreamReader in(stream);
    const uint32_t kind = in.u32();
    if (in.failed()) {
        return -1;
    }
    out = createIntersection(kind);
    if (!out) {
        // Null has two meanings here: None is a complete record of 4 bytes, an unknown kind is a
        // failure.
        return kind == Intersection::None ? 4 : -1;
    }
    const int32_t body = out->read(stream);
    // After a failed body, out still holds the new volume, so callers must go by the result.
    return body < 0 ? body : 4 + body;
}

} // namespace qm
