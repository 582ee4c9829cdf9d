#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/physics/Descs.h"

namespace qm::phys {

class Mesh;
class OutputStream;
class Scene;

// The physics SDK: scenes, shared meshes and global parameters. Objects it creates are owned
// by it and stay valid until released or until the SDK is destroyed. Main thread only.
class Sdk {
public:
    virtual ~Sdk() = default;

    virtual void setParameter(std::int32_t parameter, float value) = 0;
    virtual float getParameter(std::int32_t parameter) const = 0;

    virtual Scene* createScene(const SceneDesc& desc) = 0;
    virtual void releaseScene(Scene& scene) = 0;
    virtual std::vector<Scene*> scenes() = 0;

    // Meshes from the bytes of cookMesh (Cooking.h); null for bytes that are not a mesh.
    virtual Mesh* createMesh(std::span<const std::uint8_t> cooked) = 0;
    // Refused (false) while shapes use it.
    virtual bool releaseMesh(Mesh& mesh) = 0;
    virtual std::vector<Mesh*> meshes() = 0;
    // The mesh as it was cooked.
    virtual const MeshDesc* meshDesc(const Mesh& mesh) const = 0;

    virtual OutputStream* outputStream() = 0;
};

struct SdkCreateParams {
    std::uint32_t version = 0x02070200;
    OutputStream* output = nullptr; // not owned, may be null
};

// The SDK of the backend named `backend` ("bullet"); null and `error` set when it cannot be made.
std::unique_ptr<Sdk> createSdk(std::string_view backend, const SdkCreateParams& params, SdkCreateError& error);

} // namespace qm::phys
