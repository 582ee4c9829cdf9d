/*
 * Turns a rigit's vertices and triangles into an SDK triangle mesh: it fills a descriptor, cooks
 * that into a byte buffer and has the SDK create the mesh from the buffer. A stage that fails logs
 * the model name and returns null, so callers must check the result. No pointer to the new mesh is
 * kept here; releasing it is up to the receiver.
 */
#include "core/log/Log.h"
#include "physics/KzPhysicsRigit.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "physics/RigitBuilder.h"
#include "platform/physics/Cooking.h"
#include "platform/physics/Sdk.h"

namespace qm {

namespace {

phys::MeshDesc meshDescriptor(const KzPhysicsRigit& rigit, PhysicsScene& scene, const Vector3& s)
{
    phys::MeshDesc desc;
    // The scale is baked into the points, so a cooked mesh fits this one scale.
    desc.points.reserve(rigit.vertices.size());
    for (const Vector3& v : rigit.vertices)
        desc.points.push_back({v.x * s.x, v.y * s.y, v.z * s.z});
    desc.triangles.reserve(rigit.triangles.size());
    for (const PhysicsTriangle& t : rigit.triangles)
        desc.triangles.push_back(t.indices);
    // With one material or none the index list stays empty. Otherwise each triangle gets its
    // material's surface index, and a number past the list takes the first entry: with 3
    // materials, number 5 uses entry 0.
    if (rigit.materials.size() > 1) {
        std::vector<uint16_t> indices;
        for (const std::string& name : rigit.materials)
            indices.push_back(scene.surfaceIndex(name.c_str()));
        for (const PhysicsTriangle& t : rigit.triangles)
            desc.materialIndices.push_back(indices[t.material < indices.size() ? t.material : 0]);
    }
    return desc;
}

} // namespace

phys::Mesh* cookRigitMesh(const KzPhysicsRigit& rigit, PhysicsScene& scene, const Vector3& scale,
                          const char* modelName)
{
    if (rigit.vertices.empty() || rigit.triangles.empty()) {
        Log::error("Can't allocate triangle mesh [%s]. Data source is empty", modelName);
        return nullptr;
    }
    phys::Sdk* sdk = scene.system() ? scene.system()->getSdk() : nullptr;
    if (!sdk) {
        Log::error("Can't allocate triangle mesh [%s]. SDK not opened", modelName);
        return nullptr;
    }
    const phys::MeshDesc desc = meshDescriptor(rigit, scene, scale);
    if (!desc.isValid()) {
        Log::error("triangle mesh [%s] descriptor is invalid ", modelName);
        return nullptr;
    }
    std::vector<uint8_t> cooked;
    if (!phys::cookMesh(desc, cooked)) {
        Log::error("Can't cook triangle mesh [%s]", modelName);
        return nullptr;
    }
    phys::Mesh* mesh = sdk->createMesh(cooked);
    if (!mesh)
        Log::error("Can't allocate triangle mesh [%s]", modelName);
    return mesh;
}

} // namespace qm
