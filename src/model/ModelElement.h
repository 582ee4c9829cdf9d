#pragma once

#include "core/math/Pose.h"
#include "model/KzMesh.h"
#include "render/material/Material.h"
#include "render/pass/PassElement.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class MeshInstance;
struct ShadowPassRecord;

// One element of a model instance, as the element render passes see it: the owner model's
// pose, scale and debug display, the current level of detail (its pose and one material per
// material index), the element's light handles and highlight. The meshes and the model data
// come with the model subsystem, which overrides drawMesh.
class ModelElement : public PassElement {
public:
    // Element flag bits.
    static constexpr uint32_t kShown = 1u << 1;
    static constexpr uint32_t kPushed = 1u << 2;
    static constexpr int32_t kMaxLightPasses = 4;

    struct OwnerModel {
        Pose pose;
        std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
        bool debugDisplay = false;
        bool dataLoaded = true;
        int32_t depthKey = 0; // the draw-order key in fixed-screen mode, else 0
    };

    ModelElement() = default;
    ~ModelElement() override;

    OwnerModel owner;
    int32_t index = 0;
    uint32_t flags = kShown | kPushed;
    Pose lodPose;
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<uint32_t> lightHandles;
    bool highlighted = false;
    // The shown level of detail, this object's skinned copy of it (none: the level's own
    // streams are drawn) and the device they are drawn on; the draw state is committed by
    // drawLod.
    KzMesh* level = nullptr;
    MeshInstance* instance = nullptr;
    MeshDevice device;

    int32_t renderLevel(int32_t materialIndex, int32_t passKind, int32_t level);
    // Runs the pass the table gives for the material; -2 when none runs.
    virtual int32_t renderMaterial(int32_t materialIndex, int32_t lightIndex, int32_t passKind, int32_t level,
                                   int32_t lightPass, int32_t subPass);
    int32_t renderHighlighted(int32_t materialIndex, int32_t passKind, int32_t level);
    int32_t renderDepth();
    int32_t renderShadowReceiver(const ShadowPassRecord& record);
    int32_t renderShadowCaster(const ShadowPassRecord& record);

    Material* material(int32_t index) override;
    int32_t lightCount() const override { return int32_t(lightHandles.size()); }
    PassLight* light(int32_t index) override;
    bool setShaderConstants(int32_t materialIndex, ShaderEntry* vertex, ShaderEntry* pixel, int32_t lightIndex,
                            int32_t subPass) override;
    bool setupTransformAndLights(int32_t materialIndex, int32_t flag) override;
    void draw(int32_t materialIndex) override { drawLod(materialIndex); }
    void drawLod(int32_t materialIndex) override;
    bool dataReady() const override { return owner.dataLoaded; }
    gfx::Matrix worldMatrix() const override;

protected:
    // Draws the material's subset of the current level after the commit.
    virtual void drawMesh(int32_t materialIndex);

private:
    // -2, a later level or another negative answer passed back; 0 when the level is due.
    int32_t levelAnswer(const Material& m, int32_t passKind, int32_t level) const;
    bool applies(const PassLight* light, const Material& m) const;
};

} // namespace qm
