/*
 * Declares the backend's root object, which owns each scene and mesh it creates and hands out
 * plain pointers to them. Failures are passed to an optional output stream.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/physics/Sdk.h"

namespace qm::phys::bullet {

class BulletMesh;
class BulletScene;

class BulletSdk final : public Sdk {
public:
    explicit BulletSdk(OutputStream* output);
    ~BulletSdk() override;

    void setParameter(std::int32_t parameter, float value) override;
    float getParameter(std::int32_t parameter) const override;
    Scene* createScene(const SceneDesc& desc) override;
    void releaseScene(Scene& scene) override;
    std::vector<Scene*> scenes() override;
    Mesh* createMesh(std::span<const std::uint8_t> cooked) override;
    bool releaseMesh(Mesh& mesh) override;
    std::vector<Mesh*> meshes() override;
    const MeshDesc* meshDesc(const Mesh& mesh) const override;
    OutputStream* outputStream() override { return output_; }

    void report(std::int32_t code, const char* message);

private:
    // Not owned and may be null, in which case reports are dropped.
    OutputStream* output_;
    std::map<std::int32_t, float> parameters_;
    // Scenes must go before meshes, as their shapes refer to them; the destructor sees to that
    // order.
    std::vector<std::unique_ptr<BulletScene>> scenes_;
    std::vector<std::unique_ptr<BulletMesh>> meshes_;
};

} // namespace qm::phys::bullet
