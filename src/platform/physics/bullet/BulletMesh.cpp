/*
 * Turns a mesh description into one Bullet shape: a convex hull of the points, or a triangle mesh
 * with a bounding volume tree and a map of its shared edges. The triangle path does not copy the
 * geometry: Bullet reads indices and vertices straight from the arrays in desc_, so those must
 * stay in place and unchanged while the shape lives.
 */
#include "platform/physics/bullet/BulletMesh.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

namespace qm::phys::bullet {

BulletMesh::BulletMesh(MeshDesc desc) : desc_(std::move(desc))
{
    if (desc_.convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 p : desc_.points)
            hull->addPoint(btVector3(p.x, p.y, p.z), false);
        // The points went in without updating the bounds, so one pass does it here for all of
        // them.
        hull->recalcLocalAabb();
        shape_ = std::move(hull);
        return;
    }
    btIndexedMesh part;
    part.m_numTriangles = int(desc_.triangles.size());
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(desc_.triangles.data());
    part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
    part.m_numVertices = int(desc_.points.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(desc_.points.data());
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    vertexArray_ = std::make_unique<btTriangleIndexVertexArray>();
    vertexArray_->addIndexedMesh(part, PHY_INTEGER);
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(vertexArray_.get(), true);
    // Which edges are shared and how steeply: contacts on them take the face's normal.
    edges_ = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(mesh.get(), edges_.get());
    shape_ = std::move(mesh);
}

BulletMesh::~BulletMesh()
{
    // The shape holds plain pointers to the edge map and the vertex array, so it goes first.
    shape_.reset();
    edges_.reset();
    vertexArray_.reset();
}

std::uint16_t BulletMesh::triangleMaterial(int triangle, std::uint16_t fallback) const
{
    // With 12 entries, index 11 is looked up; 12, -1 and an empty table give the fallback.
    if (triangle < 0 || std::size_t(triangle) >= desc_.materialIndices.size())
        return fallback;
    return desc_.materialIndices[std::size_t(triangle)];
}

} // namespace qm::phys::bullet
