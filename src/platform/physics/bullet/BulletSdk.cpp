/*
 * Creates, lists and releases the scenes and meshes of the Bullet backend and keeps a table of
 * numeric parameters. Both kinds of object are held by unique_ptr, so callers get plain pointers
 * that end with the matching release call or with this object. An invalid scene descriptor,
 * unreadable mesh bytes or a mesh still in use goes through report first, then comes back as null
 * or false.
 */
#include "platform/physics/bullet/BulletSdk.h"

#include <algorithm>

#include "platform/physics/Cooking.h"
#include "platform/physics/OutputStream.h"
#include "platform/physics/bullet/BulletMesh.h"
#include "platform/physics/bullet/BulletScene.h"
#include "platform/physics/bullet/InternalEdges.h"
#include "platform/physics/bullet/Owned.h"

namespace qm::phys::bullet {

BulletSdk::BulletSdk(OutputStream* output) : output_(output)
{
    parameters_[ParamSkinWidth] = 0.025f;
    // The callback is one global of Bullet's, so a further instance merely sets the same one
    // again.
    installInternalEdgeCallback();
}

BulletSdk::~BulletSdk()
{
    // Cleared by hand because members are destroyed in reverse order of declaration, which would
    // end meshes_ before scenes_.
    scenes_.clear(); // shapes let go of the meshes first
    meshes_.clear();
}

void BulletSdk::report(std::int32_t code, const char* message)
{
    if (output_)
        output_->reportError(code, message, __FILE__, __LINE__);
}

void BulletSdk::setParameter(std::int32_t parameter, float value) { parameters_[parameter] = value; }

float BulletSdk::getParameter(std::int32_t parameter) const
{
    auto it = parameters_.find(parameter);
    // A parameter that was never set reads as 0, and asking for it does not add an entry.
    return it == parameters_.end() ? 0.0f : it->second;
}

Scene* BulletSdk::createScene(const SceneDesc& desc)
{
    if (!desc.isValid()) {
        report(ErrInvalidParameter, "createScene: invalid scene descriptor");
        return nullptr;
    }
    scenes_.push_back(std::make_unique<BulletScene>(*this, desc));
    return scenes_.back().get();
}

void BulletSdk::releaseScene(Scene& scene)
{
    std::erase_if(scenes_, [&](const auto& s) { return s.get() == &scene; });
}

std::vector<Scene*> BulletSdk::scenes() { return pointers<Scene>(scenes_); }

Mesh* BulletSdk::createMesh(std::span<const std::uint8_t> cooked)
{
    MeshDesc desc;
    if (!readCookedMesh(cooked, desc)) {
        report(ErrInvalidParameter, "createMesh: the bytes are not a cooked mesh");
        return nullptr;
    }
    meshes_.push_back(std::make_unique<BulletMesh>(std::move(desc)));
    return meshes_.back().get();
}

bool BulletSdk::releaseMesh(Mesh& mesh)
{
    if (mesh.referenceCount() != 0) {
        report(ErrInvalidOperation, "releaseMesh: the mesh is still in use");
        return false;
    }
    // A mesh that is not in the list gives false without a report.
    return std::erase_if(meshes_, [&](const auto& m) { return m.get() == &mesh; }) != 0;
}

std::vector<Mesh*> BulletSdk::meshes() { return pointers<Mesh>(meshes_); }

const MeshDesc* BulletSdk::meshDesc(const Mesh& mesh) const { return &static_cast<const BulletMesh&>(mesh).desc(); }

} // namespace qm::phys::bullet
