#pragma once

#include <memory>

#include "platform/physics/Descs.h"
#include "platform/physics/Mesh.h"

class btCollisionShape;
class btTriangleIndexVertexArray;
struct btTriangleInfoMap;

namespace qm::phys::bullet {

// A cooked mesh: its description and the one collision shape every shape using it shares.
class BulletMesh final : public Mesh {
public:
    explicit BulletMesh(MeshDesc desc);
    ~BulletMesh() override;

    bool isConvex() const override { return desc_.convex; }
    std::uint32_t pointCount() const override { return std::uint32_t(desc_.points.size()); }
    std::uint32_t triangleCount() const override { return std::uint32_t(desc_.triangles.size()); }
    std::uint32_t referenceCount() const override { return references_; }

    const MeshDesc& desc() const { return desc_; }
    btCollisionShape* shape() const { return shape_.get(); }
    void addReference() { ++references_; }
    void removeReference() { --references_; }
    // The material index of a triangle, `fallback` without per-triangle materials.
    std::uint16_t triangleMaterial(int triangle, std::uint16_t fallback) const;

private:
    MeshDesc desc_;
    std::unique_ptr<btTriangleIndexVertexArray> vertexArray_;
    std::unique_ptr<btTriangleInfoMap> edges_; // a triangle mesh's shared edges
    std::unique_ptr<btCollisionShape> shape_;
    std::uint32_t references_ = 0;
};

} // namespace qm::phys::bullet
