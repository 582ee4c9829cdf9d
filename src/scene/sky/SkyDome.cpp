/*
 * Builds a dome mesh once and keeps its device buffers. build computes the vertices and counts,
 * allocate creates the vertex and index buffers from them, and draw needs both. release drops the
 * buffers and clears the allocated mark, so that allocate can create them again after a device
 * reset.
 */
#include "scene/sky/SkyDome.h"

#include "core/log/Log.h"
#include "model/MeshStreamUpload.h"
#include "platform/gfx/Device.h"

#include <cmath>
#include <cstring>

namespace qm {

SkyDome::SkyDome() : vertices_(KzMeshStream::create(0)) {}

SkyDome::~SkyDome()
{
    indices_.release();
    release();
}

bool SkyDome::build()
{
    vertexCount_ = uint32_t(kRings * kSegments);
    // 39 bands of 38 triangles make 1482, so fillIndices must write 4446 indices. The 800 vertices
    // fit 16-bit indices.
    triangleCount_ = uint32_t((2 * kSegments - 2) * (kRings - 1));
    vertices_ = KzMeshStream::create(0, vertexCount_);
    if (!vertices_)
        return false;
    // (radius - cap) / radius in integers: 0, so the dome starts at the horizon.
    const float e0 = std::asin(float((kRadius - kCapHeight) / kRadius));
    const float span = 1.570796325f - e0;
    for (int32_t i = 0; i < kRings; ++i) {
        const float e = e0 + span * float(i) / float(kRings - 1);
        const float r = float(kRadius) * std::cos(e);
        // The lowest ring lies at 0 - 700 = -700 with radius 900; the top ring closes to a point
        // at 900 - 700 = 200.
        const float y = float(kRadius) * std::sin(e) - float(kRadius - kBaseHeight);
        float t = std::cos(e);
        // Near the zenith the texture lies flat over the dome. Further down the coordinate grows
        // faster, up to 0.6 * 0.6 * 9 + 0.435 = 3.675 at the lowest ring.
        if (t > 0.435f)
            t = (t - 0.4f) * (t - 0.4f) * 9.0f + 0.435f;
        for (int32_t k = 0; k < kSegments; ++k) {
            // Dividing by kSegments - 1 puts the last vertex of a ring on the first one, which
            // closes the dome without wrapped indices.
            const float a = float(k) / float(kSegments - 1) * -6.2831853f;
            const uint32_t v = uint32_t(i * kSegments + k);
            const float position[3] = {r * std::sin(a), y, r * std::cos(a)};
            const float uv[2] = {t * std::sin(a), t * std::cos(a)};
            vertices_->set(v, VertexComponent::Position, position);
            vertices_->set(v, VertexComponent::TexCoord0, uv);
        }
    }
    return true;
}

bool SkyDome::fillIndices()
{
    auto* out = static_cast<uint16_t*>(indices_.lock(0));
    if (!out)
        return Log::error("Cannot lock sky sphere index buffer");
    for (int32_t g = 0; g < kRings - 1; ++g)
        for (int32_t k = 0; k < kSegments - 1; ++k) {
            const auto a = uint16_t(g * kSegments + k);
            const auto b = uint16_t((g + 1) * kSegments + k);
            // Two triangles per quad, sharing the edge from a + 1 to b. The first quad gives 0, 1,
            // 20 and 20, 1, 21.
            for (uint16_t index : {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)})
                *out++ = index;
        }
    indices_.unlock();
    return true;
}

bool SkyDome::allocate(const GpuBufferTarget& target)
{
    if (allocated_)
        return true;
    // A vertex count of 0 means that build has not run yet.
    if (!target.device || !vertices_ || vertexCount_ == 0)
        return false;
    if (!vertices_->uploaded && !uploadMeshStream(0, target, *vertices_))
        return Log::error("Cannot create sky vertex buffer");
    if (!indices_.buffer()) {
        if (!indices_.create(target, triangleCount_ * 3))
            return Log::error("Cannot allocate sky index buffer");
        if (!fillIndices()) {
            // An unfilled buffer must not remain, or the next call would see it and skip the
            // filling.
            indices_.release();
            return false;
        }
    }
    allocated_ = true;
    return true;
}

void SkyDome::release()
{
    if (indices_.locked())
        indices_.unlock();
    indices_.release();
    if (vertices_)
        vertices_->releaseBuffer();
    allocated_ = false;
}

bool SkyDome::draw(const MeshDevice& device)
{
    if (!device.target.device || !device.cache)
        return false;
    if (!vertices_ || !vertices_->uploaded || !vertices_->buffer.bind(*device.cache))
        return Log::error(" DX Vertex stream not allocated");
    if (!allocated_ || !indices_.bind(*device.cache))
        return false;
    // The commit comes after both buffers are bound and directly before the draw call.
    if (device.commit)
        device.commit();
    return gfx::succeeded(device.target.device->drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0,
                                                                     vertexCount_, 0, triangleCount_));
}

} // namespace qm
