#pragma once

#include "core/math/Pose.h"
#include "core/volume/IntersectionOBBox.h"
#include "model/KzMesh.h"
#include "render/material/Material.h"
#include "render/pass/PassElement.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace qm {

class AnimationSkeleton;
class KzModelDefault;
class DataStream;
class MeshInstance;
class Model;
class ModelCamera;
class StreamReader;
class StreamWriter;
struct KzModelElement;
struct LightSet;
struct ShadowPassRecord;

// One element of a model instance, as the element render passes see it: the owner model's
// pose, scale and debug display, the current level of detail (its pose and one material per
// material index), the element's light handles and highlight. The meshes and the model data
// come with the model subsystem, which overrides drawMesh.
class ModelElement : public PassElement {
public:
    // Element flag bits; saved.
    static constexpr uint32_t kInArea = 1u << 0;
    static constexpr uint32_t kShown = 1u << 1;
    static constexpr uint32_t kPushed = 1u << 2;
    static constexpr uint32_t kDrawn = 1u << 3;
    static constexpr uint32_t kLitMaterials = 1u << 4;
    static constexpr uint32_t kReflection = 1u << 5;
    static constexpr uint32_t kBoundsDirty = 1u << 6;
    static constexpr uint32_t kRegistrationDirty = 1u << 7;
    static constexpr uint32_t kHighlighted = 1u << 9;
    static constexpr int32_t kTextureSetShift = 24;
    static constexpr int32_t kMaxLightPasses = 4;

    struct OwnerModel {
        int32_t depthKey = 0; // the draw-order key in fixed-screen mode, else 0
        bool debugDisplay = false;
        bool dataLoaded = true;
        Pose pose;
        std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    };

    ModelElement();
    // An element of a model instance, set up from the resource element of that index.
    ModelElement(Model& model, int32_t index);
    ~ModelElement() override;

    // Shown unless the resource hides it at start; an animated element makes the model move.
    void setup();
    // Current level: materials with the texture set, skinning state, bones to the skeleton.
    bool push();
    bool pop();
    void reset();
    bool setVisible(bool visible);
    // Stores the set and gives its colour groups to the materials, now and at later pushes.
    void setLightSet(const LightSet* set, std::span<const MaterialColorSet> colours);
    int32_t textureSet() const { return int32_t(flags >> kTextureSetShift); }
    void setTextureSet(int32_t set);
    // The palette from the skeleton's matrices; skins the instance when a bone moved. Given
    // the model's data state the caller looked up.
    void updateBones(bool dataLoaded);
    // True while the last bone update found every entry current and no bone moved, and the
    // skeleton has not changed since: the next update would find the same and skips the bones.
    bool bonesStill() const;
    // The bone map or palette changed outside the skeleton: the next update looks at every bone.
    void forgetStillBones() { stillSkeleton_ = nullptr; }
    void updateBounds();
    // The same, with the resource element and the model's data state the caller looked up.
    void updateBounds(const KzModelElement* element, bool dataLoaded);
    // The draw-order key on a fixed screen: 100000000 - 10000 x the distance from the camera
    // to the centre of the element's box (nearer is drawn later); 0 elsewhere or without a camera.
    void updateDepthKey(const ModelCamera* camera, bool fixedScreen);
    // The plane through the element's origin along its Y axis, for the water reflection.
    void mirrorPlane(Vector3& point, Vector3& normal) const;
    // The camera test of this frame, with the resource element the caller looked up: sets in
    // area and drawn.
    bool visibilityTest(ModelCamera* camera, const KzModelElement* element);
    // The owner's pose, scale and data state as the render passes read them.
    void refreshOwner();
    void refreshOwner(const KzModelElement* element, bool dataLoaded);
    KzModelElement* resourceElement() const;
    // This element's entry in the given mesh data (none: null).
    KzModelElement* resourceElement(const KzModelDefault* data) const;
    // Flags and current level.
    void writeState(StreamWriter& out) const;
    void readState(StreamReader& in);

    // What every draw reads comes first, together: materials, flags, owner, level pose, mesh.
    std::vector<std::unique_ptr<Material>> materials;
    uint32_t flags = kShown | kPushed;
    bool highlighted = false;
    OwnerModel owner;
    Pose lodPose;
    // This object's skinned copy of the shown level (none: the level's own streams are drawn)
    // and where the device they are drawn on comes from; the draw state is committed by
    // drawLod. The device is asked for at every draw: a re-created device replaces the one
    // the level was pushed on.
    MeshInstance* instance = nullptr;
    std::function<MeshDevice()> deviceSource;
    std::vector<uint32_t> lightHandles;
    // What a still element's bone update reads sits in the two lines from the model on: the
    // model, the shown level of detail, the map and palette and the still state; the light
    // set the frame update sets follows.
    Model* model = nullptr;
    int32_t index = 0;
    int32_t currentLevel = 0;
    KzMesh* level = nullptr;
    std::vector<int32_t> boneMap;
    std::vector<Pose> bonePalette;

private:
    // The skeleton and its change count when an update last found the bones still.
    const AnimationSkeleton* stillSkeleton_ = nullptr;
    uint64_t stillCount_ = 0;

public:
    const LightSet* lightSet = nullptr;
    std::vector<MaterialColorSet> lightColours;
    IntersectionOBBox box;

private:
    // What the bounds update reads. The skeleton stamp of the matrix each palette entry was
    // made from, so an unmoved bone keeps its entry.
    std::vector<uint64_t> paletteStamps_;

public:
    int32_t maxBoneWeights = 0;

private:
    // What the box was made from; the same inputs keep the box.
    struct BoxInputs {
        const KzMesh* mesh = nullptr;
        Vector3 halfExtents;
        Pose boxTransform;
        Pose meshTransform;
        Pose world;
        bool grid = false;
        int32_t bone = -1;
        uint64_t boneStamp = 0;
    };
    BoxInputs boxInputs_;

public:
    std::unique_ptr<MeshInstance> ownedInstance;

    int32_t renderLevel(int32_t materialIndex, int32_t passKind, int32_t level);
    // Runs the pass the table gives for the material; -2 when none runs.
    virtual int32_t renderMaterial(int32_t materialIndex, int32_t lightIndex, int32_t passKind, int32_t level,
                                   int32_t lightPass, int32_t subPass);
    int32_t renderHighlighted(int32_t materialIndex, int32_t passKind, int32_t level);
    int32_t renderDepth();
    int32_t renderShadowReceiver(const ShadowPassRecord& record);
    int32_t renderShadowCaster(const ShadowPassRecord& record);

    // Final, as are the transform set-up, drawLod and the world matrix: the element's own
    // calls of them go straight to them.
    Material* material(int32_t index) final
    {
        return index >= 0 && size_t(index) < materials.size() ? materials[size_t(index)].get() : nullptr;
    }
    int32_t lightCount() const override { return int32_t(lightHandles.size()); }
    PassLight* light(int32_t index) override;
    bool setShaderConstants(int32_t materialIndex, ShaderEntry* vertex, ShaderEntry* pixel, int32_t lightIndex,
                            int32_t subPass) override;
    bool setupTransformAndLights(int32_t materialIndex, int32_t flag) final;
    void draw(int32_t materialIndex) override { drawLod(materialIndex); }
    // One draw, or two for a double-sided material, each with its cull selector.
    void drawLod(int32_t materialIndex) final;
    // The cull selector of draw `pass` for a side mode (0, 1, or 2 double-sided): a mirrored
    // world pose turns the faces, so its selectors swap.
    static int32_t cullSelector(int32_t sideMode, int32_t pass, bool mirrored);
    // The side mode the material's description keeps at offset 56 (1, no culling, by default).
    static int32_t sideMode(const Material& material);
    bool dataReady() const override { return owner.dataLoaded; }
    gfx::Matrix worldMatrix() const final;

protected:
    // Draws the material's subset of the current level after the commit.
    virtual void drawMesh(int32_t materialIndex);

private:
    // -2, a later level or another negative answer passed back; 0 when the level is due.
    int32_t levelAnswer(const Material& m, int32_t passKind, int32_t level) const;
    bool applies(const PassLight* light, const Material& m) const;
    bool pushLevel();
    void popLevel();
    bool levelPushed_ = false;
};

} // namespace qm
