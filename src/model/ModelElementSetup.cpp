/*
 * Keeps one model element in step with its model: it pushes and pops the current level's
 * materials, skinned copy and bones, and refreshes the pose, box, depth key and visibility that
 * drawing reads. A push fills the palette with default poses; updateBones then remakes entries
 * from the skeleton, and updateBounds may place the box by one of them, so bones come before
 * bounds. The visibility test and the depth key read that box and come after. Bone stamps, the
 * still skeleton and the last box inputs let unchanged work be skipped, and both push and pop
 * clear them.
 */
#include "model/ModelElement.h"

#include "core/log/Log.h"
#include "core/math/SaturatingCast.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/KzModelDefault.h"
#include "model/MeshInstance.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "model/ModelSettings.h"
#include "render/material/MaterialEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qm {

ModelElement::ModelElement(Model& owner, int32_t elementIndex) : model(&owner)
{
    // Set before setup, which looks up the resource element by this index.
    index = elementIndex;
    // The member default has kShown and kPushed set, but a new element holds no level yet; setup
    // decides on kShown.
    flags = 0;
    setup();
}

KzModelElement* ModelElement::resourceElement() const
{
    return resourceElement(model ? model->meshData() : nullptr);
}

KzModelElement* ModelElement::resourceElement(const KzModelDefault* data) const
{
    // The result is borrowed from the mesh data, which owns the elements. A negative or too large
    // index gives null, so callers test the result.
    if (!data || index < 0 || size_t(index) >= data->elements.size())
        return nullptr;
    return data->elements[size_t(index)].get();
}

void ModelElement::setup()
{
    flags &= ~kShown;
    currentLevel = 0;
    KzModelElement* element = resourceElement();
    if (!element)
        return;
    flags |= kShown;
    // Finding an element proves that model is set, because resourceElement returns null without
    // one.
    if (element->elementFlags & KzModelElement::kSkinned)
        model->setFlags(model->flags() | Model::kMoving);
    if (element->elementFlags & KzModelElement::kHidden)
        flags &= ~kShown;
    refreshOwner();
}

void ModelElement::refreshOwner()
{
    if (!model)
        return;
    refreshOwner(resourceElement(), model->dataLoaded());
}

// Needs a model. The depth key in owner is left alone, as updateDepthKey alone sets it here.
void ModelElement::refreshOwner(const KzModelElement* element, bool dataLoaded)
{
    owner.pose = model->pose();
    owner.scale = {model->scale().x, model->scale().y, model->scale().z};
    owner.dataLoaded = dataLoaded;
    owner.debugDisplay = (model->flags() & Model::kShadowReceptor) != 0;
    highlighted = (flags & kHighlighted) != 0;
    // Without an element the last level pose is kept.
    if (element)
        lodPose = element->levels[size_t(currentLevel)].meshTransform;
}

void ModelElement::setTextureSet(int32_t set)
{
    // The set takes the top eight bits and the low 24 flag bits stay: set 3 becomes 0x03000000,
    // while 256 is shifted out and reads back as 0. Materials take the set in pushLevel, so a
    // change shows at the next push.
    flags = (flags & ((1u << kTextureSetShift) - 1)) | (uint32_t(set) << kTextureSetShift);
}

bool ModelElement::setVisible(bool visible)
{
    if (visible == ((flags & kShown) != 0))
        return true;
    KzModelElement* element = resourceElement();
    Log::systemInfo("%s object element [%s.%s] (%s)", visible ? "Show" : "Hide", model->displayName(),
                    element ? element->name.c_str() : "", model->resource().name());
    if (visible) {
        flags |= kShown;
        // A shadow receptor or grid model is not marked drawn here, since visibilityTest asks the
        // host whether to display it.
        if (!(model->flags() & (Model::kShadowReceptor | Model::kGridDebug)))
            flags |= kDrawn;
    } else {
        flags &= ~(kShown | kDrawn);
    }
    // Only a pushed model's elements hold device state; the model's push pushes the rest.
    if (!(model->flags() & Model::kPushed))
        return true;
    return visible ? push() : pop();
}

bool ModelElement::push()
{
    if (levelPushed_ || !materials.empty())
        return Log::error("Can't PUSH model element lod: POP first");
    const bool ok = pushLevel();
    // When a material fails to allocate, the level stays in place without kPushed. levelPushed_
    // still holds then, so pop must run before another push.
    flags = ok ? flags | kPushed : flags & ~kPushed;
    return ok;
}

bool ModelElement::pushLevel()
{
    KzModelElement* element = resourceElement();
    if (!element)
        return false;
    KzMesh& mesh = element->levels[size_t(currentLevel)];
    // Set before the steps that can fail, so that popLevel also undoes a partial push.
    levelPushed_ = true;
    level = &mesh;
    ModelHost& host = model->host();
    // The host is captured by reference and must outlive this source.
    deviceSource = [&host] { return host.meshDevice(); };
    const MeshDevice device = host.meshDevice();
    bonePalette.assign(mesh.bones.size(), Pose{});
    // An empty stamp list differs in size from a filled palette, so the next updateBones resets
    // the stamps and remakes each entry whose bone the skeleton has.
    paletteStamps_.clear();
    forgetStillBones();
    boxInputs_ = {};
    if (MaterialEnvironment::current().settings().details == 0 && !mesh.bones.empty()) {
        ownedInstance = std::make_unique<MeshInstance>(mesh);
        // A copy that can't be allocated is dropped and the push still succeeds: instance stays
        // null and the level's own streams are drawn.
        if (model->resource().entry().has(ResourceEntryBase::ALLOCATED) && !ownedInstance->allocate(device)) {
            ownedInstance.reset();
            Log::error("Can't create element lod mesh instance [%i:%i]", index, currentLevel);
        }
    }
    instance = ownedInstance.get();
    maxBoneWeights = 0;
    bool ok = true;
    bool lit = false;
    bool reflects = false;
    materials.clear();
    for (const MeshSubset& subset : mesh.subsets) {
        auto m = std::make_unique<Material>();
        m->init(subset.material);
        // Other materials get no texture set, allocation or colours, and don't count towards the
        // lit, reflection and bone weight results.
        if (m->flags() & Material::kOpaque) {
            m->setTextureVariant(uint8_t(textureSet()));
            if (!m->allocate()) {
                Log::error("Can't allocate material %i for element [%s] texture %i", int32_t(materials.size()),
                           element->name.c_str(), textureSet());
                ok = false;
            }
            lit = lit || (m->flags() & Material::kTakesLights);
            reflects = reflects || (m->flags() & Material::kWater);
            if (!lightColours.empty())
                m->setColors(lightColours);
            // The largest count wins: subsets with 0, 2 and 4 bones give 4. If it stays 0,
            // updateBounds ignores the bone named in the bounds.
            maxBoneWeights = std::max(maxBoneWeights, subset.material.boneCount);
        }
        // Added even when allocation failed or was skipped, so that materials[i] remains the
        // material of subset i.
        materials.push_back(std::move(m));
    }
    flags = lit ? flags | kLitMaterials : flags & ~kLitMaterials;
    // Logged only when the flag is new. popLevel leaves kReflection set, so pushing the same level
    // again stays quiet.
    if (reflects && !(flags & kReflection))
        Log::systemInfo("Connected reflection for %s:%s (%s)", model->displayName(), element->name.c_str(),
                        model->resource().name());
    flags = reflects ? flags | kReflection : flags & ~kReflection;
    // popLevel gives the same bone list back through popBones; the two calls must stay paired.
    model->skeleton().pushBones(mesh.bones, mesh.lipOffsets, true);
    flags |= kBoundsDirty | kRegistrationDirty;
    refreshOwner();
    return ok;
}

bool ModelElement::pop()
{
    // A pop without a pushed level still clears the light handles and kPushed, and returns true.
    if (levelPushed_)
        popLevel();
    lightHandles.clear();
    flags &= ~kPushed;
    return true;
}

void ModelElement::popLevel()
{
    levelPushed_ = false;
    bonePalette.clear();
    paletteStamps_.clear();
    forgetStillBones();
    boxInputs_ = {};
    if (ownedInstance) {
        ownedInstance->deallocate();
        ownedInstance.reset();
    }
    instance = nullptr;
    for (std::unique_ptr<Material>& m : materials)
        m->releaseTextures(true);
    materials.clear();
    // The bones come from the level that was pushed, not from currentLevel, which readState may
    // have changed since. This must run before level is cleared.
    if (level)
        model->skeleton().popBones(level->bones);
    level = nullptr;
    flags &= ~(kInArea | kDrawn | kLitMaterials);
}

void ModelElement::reset()
{
    flags &= ~kShown;
    lightHandles.clear();
    if (levelPushed_) {
        Log::error("Pop model element lod before releasing");
        popLevel();
    }
    lightSet = nullptr;
    lightColours.clear();
}

void ModelElement::setLightSet(const LightSet* set, std::span<const MaterialColorSet> colours)
{
    // The set is kept by pointer and must outlive its use here; the colours are copied, so the
    // caller's span need not last.
    lightSet = set;
    lightColours.assign(colours.begin(), colours.end());
    // With no colours given, the pushed materials keep the ones they have.
    if (lightColours.empty())
        return;
    for (std::unique_ptr<Material>& m : materials)
        m->setColors(lightColours);
}

namespace {

// Marks a palette entry not yet made from a bone; no real bone stamp may take this value.
constexpr uint64_t kNotMade = ~uint64_t(0);

// Poses are compared by their bytes (twelve floats, no padding): equal bytes give the same results.
bool samePose(const Pose& a, const Pose& b)
{
    static_assert(sizeof(Pose) == 12 * sizeof(float));
    // +0.0 and -0.0 differ here though they are equal as floats; that only sends updateBones on to
    // its near-equal test.
    return std::memcmp(&a, &b, sizeof(Pose)) == 0;
}

// Sixteen bytes as two words side by side.
using Bytes16 = uint64_t __attribute__((vector_size(16)));

Bytes16 bytes16(const uint8_t* at)
{
    Bytes16 out;
    // Copying avoids any alignment demand on the address; sixteen bytes must be readable there.
    std::memcpy(&out, at, sizeof out);
    return out;
}

// The bits in which two poses' bytes differ, folded into sixteen bytes: all zero exactly
// when samePose holds. Several are or-ed together and tested once.
Bytes16 poseDifference(const Pose& a, const Pose& b)
{
    static_assert(sizeof(Pose) == 48, "three sixteen-byte slices cover the whole pose");
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    return (bytes16(x) ^ bytes16(y)) | (bytes16(x + 16) ^ bytes16(y + 16)) | (bytes16(x + 32) ^ bytes16(y + 32));
}

bool noDifference(Bytes16 bits)
{
    return (bits[0] | bits[1]) == 0;
}

} // namespace

bool ModelElement::bonesStill() const
{
    // The pointer is compared first, so a null stillSkeleton_ is not followed.
    return model && stillSkeleton_ == &model->skeleton() && stillCount_ == stillSkeleton_->changeCount();
}

// Remakes only the palette entries whose bone stamp changed, and separately decides whether some
// bone moved enough to skin again. The palette and the bone map must have equal sizes, or nothing
// is done.
void ModelElement::updateBones(bool dataLoaded)
{
    // The map names skeleton bones only once the skeleton is in order again.
    if (bonePalette.empty() || bonePalette.size() != boneMap.size() || !level || !dataLoaded ||
        model->skeleton().needsSync())
        return;
    AnimationSkeleton& skeleton = model->skeleton();
    if (bonesStill()) {
        // The model itself may have moved while its bones were still, so the bounds are looked at
        // anyway.
        flags |= kBoundsDirty | kRegistrationDirty;
        return;
    }
    if (paletteStamps_.size() != bonePalette.size())
        paletteStamps_.assign(bonePalette.size(), kNotMade);
    bool changed = false;
    bool remade = false;
    for (size_t i = 0; i < bonePalette.size(); ++i) {
        const int32_t b = boneMap[i];
        // An entry without a valid bone keeps what it has, which after a push is the default pose.
        if (b < 0 || size_t(b) >= skeleton.bones().size())
            continue;
        const AnimationBone& bone = skeleton.bones()[size_t(b)];
        // A bone's stamp changes with its matrix: the same stamp is the same matrix.
        if (paletteStamps_[i] != bone.stamp) {
            Pose modelSpace = bone.matrix;
            // The first argument takes the product, so the entry combines bone offset, bone matrix
            // and skin transform in that order.
            multiplyPoses(modelSpace, level->skinTransform);
            Pose entry = level->bones[i].boneOffset;
            multiplyPoses(entry, modelSpace);
            bonePalette[i] = entry;
            paletteStamps_[i] = bone.stamp;
            remade = true;
        }
        // The cheap tests run first: equal stamps or equal bytes settle it before the near-equal
        // comparison. A tiny move can therefore remake an entry without causing a skinning.
        changed = changed || (bone.stamp != bone.previousStamp && !samePose(bone.matrix, bone.previous) &&
                              !posesNearlyEqual(bone.matrix, bone.previous, 0.0001f));
    }
    // Nothing remade and nothing moved: until the skeleton changes, the same again.
    stillSkeleton_ = remade || changed ? nullptr : &skeleton;
    stillCount_ = skeleton.changeCount();
    flags |= kBoundsDirty | kRegistrationDirty;
    // Skinning is left out for an element not marked drawn; its palette is still brought up to
    // date above.
    if (changed && ownedInstance && (flags & kDrawn)) {
        ownedInstance->skin(bonePalette);
        ownedInstance->uploadSkinned();
    }
}

void ModelElement::updateBounds()
{
    if (model)
        updateBounds(resourceElement(), model->dataLoaded());
    else
        flags &= ~kBoundsDirty;
}

void ModelElement::updateBounds(const KzModelElement* element, bool dataLoaded)
{
    // Runs even when the box is not dirty, so the pose, scale and highlight are refreshed on every
    // call.
    refreshOwner(element, dataLoaded);
    if (!(flags & kBoundsDirty))
        return;
    flags &= ~kBoundsDirty;
    if (!element)
        return;
    const KzMesh& mesh = element->levels[size_t(currentLevel)];
    const Pose world = model->scaledPose();
    const bool grid = (model->flags() & Model::kGridDebug) != 0;
    const int32_t bone = mesh.bounds.boneIndex;
    // The box follows a bone only if the pushed materials use bone weights and the bone has a
    // palette entry; a grid model never does.
    const bool onBone = !grid && maxBoneWeights > 0 && bone >= 0 && size_t(bone) < bonePalette.size();
    // The palette entry's stamp stands for the entry; one not made yet is the pushed default.
    const uint64_t boneStamp =
        onBone && size_t(bone) < paletteStamps_.size() ? paletteStamps_[size_t(bone)] : kNotMade;
    // Compared in place: the same inputs keep the box.
    const BoxInputs& last = boxInputs_;
    // The bone's stamp is among the inputs, so a moved bone remakes the box even when the model
    // stands still.
    const bool same = last.mesh == &mesh &&
                      std::memcmp(&last.halfExtents, &mesh.bounds.halfExtents, sizeof(Vector3)) == 0 &&
                      noDifference(poseDifference(last.boxTransform, mesh.bounds.boxTransform) |
                                   poseDifference(last.meshTransform, mesh.meshTransform) |
                                   poseDifference(last.world, world)) &&
                      last.grid == grid && last.bone == (onBone ? bone : -1) && last.boneStamp == boneStamp;
    if (!same) {
        boxInputs_ = {&mesh, mesh.bounds.halfExtents, mesh.bounds.boxTransform, mesh.meshTransform, world, grid,
                      onBone ? bone : -1, boneStamp};
        if (grid) {
            // A grid model gets half extents of 1000 about its position and takes no rotation or
            // scale from the model.
            Pose frame;
            frame.translation = world.translation;
            box.setMatrixAndExtents(frame, {1000.0f, 1000.0f, 1000.0f});
        } else {
            Pose frame = mesh.bounds.boxTransform;
            // The order leads outward: box to bone, bone to mesh, mesh to world. Swapping steps
            // would misplace the box.
            if (onBone)
                multiplyPoses(frame, bonePalette[size_t(bone)]);
            multiplyPoses(frame, mesh.meshTransform);
            multiplyPoses(frame, world);
            box.setMatrixAndExtents(frame, mesh.bounds.halfExtents);
        }
    }
    // The model is told even if the box came out the same. If kVisibilityDirty is already set, the
    // other three flags are not added again, and the element's own request is cleared either way.
    if ((flags & kRegistrationDirty) && !(model->flags() & Model::kVisibilityDirty))
        model->setFlags(model->flags() | Model::kVisibilityDirty | Model::kLightSetDirty | Model::kLightsDirty |
                        Model::kPoseChanged);
    flags &= ~kRegistrationDirty;
}

void ModelElement::updateDepthKey(const ModelCamera* camera, bool fixedScreen)
{
    if (!fixedScreen || !camera) {
        owner.depthKey = 0;
        return;
    }
    // Single precision, as the sprite elements' keys it is drawn among.
    const float distance = length(box.matrix().translation - camera->position());
    // A distance beyond the key's range sorts as the farthest.
    owner.depthKey = saturatingInt32(100000000.0f - 10000.0f * distance, std::numeric_limits<int32_t>::min());
}

bool ModelElement::visibilityTest(ModelCamera* camera, const KzModelElement* element)
{
    if (!(flags & kShown) || !camera) {
        flags &= ~(kInArea | kDrawn);
        return false;
    }
    // Both flags are set first and the failing branches below take them back.
    flags |= kInArea | kDrawn;
    const uint32_t modelFlags = model->flags();
    if (modelFlags & (Model::kShadowReceptor | Model::kGridDebug)) {
        const bool shown = (modelFlags & Model::kShadowReceptor) ? model->host().receptorDisplay(*model)
                                                                 : model->host().gridDisplay(*model);
        flags = shown ? flags : flags & ~(kInArea | kDrawn);
        return shown;
    }
    // A registered model is seen only where the camera's walk through the areas reaches it;
    // on a fixed screen the camera's view volume stands for the areas.
    const ModelHost& host = model->host();
    // A model with a negative pvsIndex counts as in the area without asking the host. The
    // fixed-screen test reads box, which must be up to date.
    const bool inArea = host.fixedScreen() ? camera->inViewVolume(box)
                                           : model->pvsIndex() < 0 || host.elementVisible(*model, index);
    if (!inArea) {
        flags &= ~(kInArea | kDrawn);
        return false;
    }
    if (element && element->levels[size_t(currentLevel)].subsets.empty())
        Log::error("Required model [%s] element [%s] lod [%i] mesh: Export invalid", model->resource().name(),
                   element->name.c_str(), currentLevel);
    const bool seen = camera->isWithinDistance(box) && camera->inViewVolume(box);
    // Done for an element in the area even if it is not seen; an unseen one keeps kInArea and
    // loses only kDrawn.
    for (std::unique_ptr<Material>& m : materials)
        m->setFlag(Material::kVisible, (m->flags() & Material::kOpaque) != 0);
    if (!seen)
        flags &= ~kDrawn;
    return seen;
}

void ModelElement::mirrorPlane(Vector3& point, Vector3& normal) const
{
    // Uses the level pose from the last refreshOwner, so that must have run for the current level.
    Pose world = lodPose;
    multiplyPoses(world, model->scaledPose());
    point = world.translation;
    const Vector3& y = world.rotation.row[1];
    const float length = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
    // The model's scale can stretch the axis, so it is brought to length 1: (0, 2, 0) becomes (0,
    // 1, 0). A zero axis gives straight up instead of dividing by zero.
    normal = length > 0.0f ? y * (1.0f / length) : Vector3{0.0f, 1.0f, 0.0f};
}

void ModelElement::writeState(StreamWriter& out) const
{
    // Push and visibility bits belong to the running session and are not saved. The texture set
    // travels in the top bits of the flags.
    out.u32(flags & ~(kPushed | kInArea | kDrawn)).i32(currentLevel);
}

void ModelElement::readState(StreamReader& in)
{
    flags = in.u32() & ~(kPushed | kInArea | kDrawn);
    // Only the number is restored; the level's materials and bones come with the next push. The
    // light set is not in the stream and must be given again.
    currentLevel = in.i32();
    lightSet = nullptr;
    lightColours.clear();
    lightHandles.clear();
}

} // namespace qm
