#pragma once

#include "model/KzMesh.h"
#include "model/KzMeshStream.h"
#include "render/EnvironmentPart.h"
#include "render/GpuIndexBuffer.h"

#include <memory>

namespace qm {

// The one dome mesh every scene's sky is drawn on, around the camera: rings from the horizon
// up to the zenith, textured with the sky's layers.
class SkyDome final : public EnvironmentPart {
public:
    static constexpr int32_t kRings = 40;
    static constexpr int32_t kSegments = 20;
    static constexpr int32_t kRadius = 900;
    static constexpr int32_t kCapHeight = 200;
    static constexpr int32_t kBaseHeight = 200;

    SkyDome();
    ~SkyDome() override;

    // Fills the vertices; once, when the render core initialises its resources.
    bool build();
    bool allocate(const GpuBufferTarget& target) override;
    void release();
    void resetDevice() override { release(); }
    // One indexed triangle list of the whole dome; false without buffers or device.
    bool draw(const MeshDevice& device);

    const KzMeshStream& vertices() const { return *vertices_; }
    const GpuIndexBuffer& indices() const { return indices_; }
    uint32_t vertexCount() const { return vertexCount_; }
    uint32_t triangleCount() const { return triangleCount_; }
    bool allocated() const { return allocated_; }

private:
    bool fillIndices();

    std::unique_ptr<KzMeshStream> vertices_;
    GpuIndexBuffer indices_;
    uint32_t vertexCount_ = 0;
    uint32_t triangleCount_ = 0;
    bool allocated_ = false;
};

} // namespace qm
