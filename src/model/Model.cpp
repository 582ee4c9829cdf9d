/*
 * Builds and places a model instance in a scene. The constructor only records names and flags;
 * create then takes scale and pose from a matrix, loads the resource, builds elements and lights
 * from it, registers with the host and brings the skeleton up to date. Later moves go through
 * setWorldPose, which keeps the inverse pose in step and raises the dirty flags, while the bone
 * and eye queries combine skeleton matrices with the stored pose and scale. The pose rows stay at
 * unit length and the scale is held apart, so code that needs both asks for scaledPose.
 */
#include "model/Model.h"

#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/KzModelDefault.h"
#include "model/AnimationTrackerMapManager.h"
#include "model/ModelElement.h"
#include "model/ModelAnimation.h"
#include "model/ModelLight.h"
#include "model/ModelHost.h"
#include "model/ModelSettings.h"
#include "model/ModelWorld.h"
#include "model/MorphInstance.h"
#include "objects/ObjectHandle.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qm {

namespace {

constexpr size_t kMaxName = 127;

std::string clipName(const char* name)
{
    // A null name becomes an empty one, and a 130-character name keeps its first 127.
    std::string out = name ? name : "";
    if (out.size() > kMaxName)
        out.resize(kMaxName);
    return out;
}

// A zero-length row keeps its unit axis instead of becoming NaN.
Vector3 normalisedRow(const Vector3& row, int axis, float& length)
{
    length = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
    if (length <= 0.0f || !std::isfinite(length)) {
        // The length is reported as 1, so a collapsed row gives a scale of 1 rather than 0 or NaN.
        length = 1.0f;
        Vector3 unit{0.0f, 0.0f, 0.0f};
        (&unit.x)[axis] = 1.0f;
        return unit;
    }
    return row * (1.0f / length);
}

} // namespace

bool posesNearlyEqual(const Pose& a, const Pose& b, float tolerance)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a.rotation.at(r, c) - b.rotation.at(r, c)) > tolerance)
                return false;
    // Each axis is tested by itself, so a shift of 0.0009 on all three still counts as equal at a
    // tolerance of 0.001.
    return std::fabs(a.translation.x - b.translation.x) <= tolerance &&
           std::fabs(a.translation.y - b.translation.y) <= tolerance &&
           std::fabs(a.translation.z - b.translation.z) <= tolerance;
}

std::unique_ptr<ModelAnimation> ModelHost::createAnimation(Model&)
{
    // The base host runs no animation, so the model's animation pointer may be null and is tested
    // before use.
    return nullptr;
}

ModelWorld& ModelHost::world()
{
    static ModelWorld neutral;
    return neutral;
}

Model* Model::createModel(ModelHost& host, int32_t sceneId, Record& resource, const char* name, bool unnamed)
{
    if (resource.entry().has(ResourceEntryBase::UNAVAILABLE)) {
        Log::error("Resource for model [%s] is invalid", resource.name());
        return nullptr;
    }
    // The caller owns the returned object; an unnamed model passes null and ends up with an empty
    // name.
    return new Model(host, sceneId, resource, unnamed ? nullptr : name);
}

Model::Model(ModelHost& host, int32_t sceneId, Record& resource, const char* name)
    : ScriptHeldObject(resource.name()), host_(host), resource_(resource), sceneId_(sceneId), actions_(*this)
{
    lookDistance = modelObjectSettings().interestDistance;
    animation_ = host.createAnimation(*this);
    // The callback captures this, so it must not be kept or called beyond the model's lifetime.
    if (AnimationTrackerMapManager* maps = host.trackerMaps())
        skeleton_.initTracking = [maps, this](BoneTrackerRecord& record, int32_t row, const std::string& bone) {
            return maps->initBoneTracking(record, row, bone, resource_.name());
        };
    if (!name)
        return;
    name_ = clipName(name);
    // The prefix is tested only here; a later rename leaves these flags as they are.
    if (name_.starts_with("shadow_")) {
        flags_ |= kShadowReceptor;
        Log::systemInfo("Registered shadow receptor object [%s] in scene", name_.c_str());
    }
    if (name_.starts_with("grid_")) {
        flags_ |= kGridDebug;
        Log::systemInfo("Registered path finding grid debug render object [%s] in scene", name_.c_str());
    }
}

Model::~Model()
{
    // A model still registered is taken out of the scene before its resources are released.
    if (flags_ & kPushed) {
        Log::error("Model Destructor: Object [%s] is registered: Unregister before release", name_.c_str());
        pop();
    }
    release();
}

int32_t Model::parentSceneId() const
{
    return sceneId_;
}

KzModelDefault* Model::meshData() const
{
    KzModelData* data = resource_.entry().data();
    // The kind test is what makes the downcast below valid; other model kinds give null.
    if (!data || !data->model || data->model->kind() != KzModel::KIND_DEFAULT)
        return nullptr;
    return static_cast<KzModelDefault*>(data->model.get());
}

bool Model::dataLoaded() const
{
    return dataLoaded(meshData());
}

bool Model::dataLoaded(const KzModelDefault* data) const
{
    return resource_.entry().has(ResourceEntryBase::HEADER_LOADED) && data != nullptr;
}

bool Model::loadResource()
{
    ResourceEntry<KzModelData>& entry = resource_.entry();
    // The header is loaded only if it is not there yet. A resource of another kind still fails on
    // the next check.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.loadHeader(nullptr))
        return false;
    return meshData() != nullptr;
}

bool Model::create(const Pose& matrix, uint32_t createFlags)
{
    Pose normalised;
    // This also sets scale_ from the row lengths, so the pose kept from here on has no scale in
    // it.
    setPoseFromMatrix(matrix, normalised);
    pose_ = normalised;
    skeleton_.setNames(name_, resource_.name());
    skeleton_.setDebug(host_.animationDebug());
    // An empty name or a failed load builds no elements or lights, and the remaining steps still
    // run.
    if (!name_.empty() && loadResource()) {
        property_ = meshData()->property;
        // The host's mode is clamped to 0..3 before it indexes the rules: -1 picks rule 0 and 7
        // picks rule 3.
        lightsetName_ = property_.lightRules[size_t(std::clamp(host_.lightSetMode(*this), 0, 3))];
        createElements();
        createLights();
    } else {
        Log::error("Can't create model [%s]: resource not found", resource_.name());
    }
    setPvsIndex(-1);
    // pose_ already holds this pose, so the call mainly fills inversePose_ and returns before its
    // flag and element steps.
    setWorldPose(normalised);
    if (!(flags_ & kShadowReceptor))
        host_.registerVisibility(*this);
    attachPhysics();
    lightingChanged();
    flags_ |= kTextureSetDirty;
    set_texture(int32_t(property_.textureSet));
    // The rules are cleared only after the light set name has been taken from them above.
    if (createFlags & 1u)
        property_.clearRules();
    synchronizeSkeleton();
    // An update of zero time runs before the skeleton update, so bones are set without the
    // animation advancing.
    if (animation_) {
        animation_->update(0.0, false);
        animation_->updateSkeleton();
    }
    actions_.update();
    if (pvsIndex() >= 0)
        host_.updateVisibility(*this);
    return true;
}

void Model::createElements()
{
    elements_.clear();
    KzModelDefault* data = meshData();
    // Element i of the instance stands for element i of the resource; both lists must keep the
    // same order.
    for (size_t i = 0; data && i < data->elements.size(); ++i)
        elements_.push_back(std::make_unique<ModelElement>(*this, int32_t(i)));
}

void Model::createLights()
{
    KzModelDefault* data = meshData();
    // Handles start at 0, which releaseLights skips.
    lights_.assign(data ? data->lights.size() : 0, 0u);
    for (size_t i = 0; i < lights_.size(); ++i) {
        const std::string& light = data->lights[i]->name();
        // A light "bulb" of model "lamp" becomes "lamp.bulb", while its data name starts with the
        // resource's name.
        const std::string instance = name_ + "." + light;
        const std::string dataName = std::string(resource_.name()) + "." + light;
        lights_[i] = host_.addLight(*this, instance.c_str(), dataName.c_str());
        linkLight(lights_[i], *data->lights[i]);
    }
}

// The light follows its bone, or the model itself when the record names the resource.
void Model::linkLight(uint32_t handle, const ModelLight& record)
{
    // A handle that resolves to no object is left unlinked.
    GameObject* light = resolveObjectHandle(handle);
    if (!light)
        return;
    const std::string& bone = record.bone();
    const bool own = bone.empty() || bone == resource_.name();
    light->link().set(own ? nullptr : bone.c_str(), this, record.basePose());
}

void Model::releaseLights()
{
    // Particles go the same way as lights. Both lists are emptied, so a second call deletes
    // nothing twice.
    for (uint32_t handle : lights_)
        if (handle)
            host_.deleteLight(*this, handle);
    lights_.clear();
    for (uint32_t handle : particles_)
        if (handle)
            host_.deleteParticle(*this, handle);
    particles_.clear();
}

bool Model::rename(const char* name)
{
    // Clipping comes first so the comparison and the host's lookup use the form that would be
    // stored. Keeping the current name succeeds without asking the host.
    const std::string wanted = clipName(name);
    if (wanted != name_ && host_.hasModelNamed(*this, wanted.c_str()))
        return Log::error("Model with name [%s] already exist in this scene", wanted.c_str());
    name_ = wanted;
    return true;
}

int32_t Model::findElement(const char* name) const
{
    KzModelDefault* data = dataLoaded() ? meshData() : nullptr;
    if (!data || !name)
        return -1;
    // Only the wanted name is lowered, so a resource element is found only if its stored name is
    // lower case.
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < data->elements.size(); ++i)
        if (data->elements[i]->name == lower)
            return int32_t(i);
    return -1;
}

Pose Model::scaledPose() const
{
    // The translation is left unscaled, since the scale acts about the model's own origin.
    Pose out = pose_;
    out.rotation.row[0] = out.rotation.row[0] * scale_.x;
    out.rotation.row[1] = out.rotation.row[1] * scale_.y;
    out.rotation.row[2] = out.rotation.row[2] * scale_.z;
    return out;
}

bool Model::setWorldPose(const Pose& pose)
{
    // Compared before pose_ is overwritten. A shift of 0.0005 is stored but returns false and
    // leaves flags and element bounds alone.
    const bool moved = !posesNearlyEqual(pose, pose_, 0.001f);
    pose_ = pose;
    // Done before the early return, so the inverse matches the stored pose even after a tiny move.
    invertRigidPose(pose_, inversePose_);
    if (!moved)
        return false;
    flags_ |= kMoved | kLightSetDirty | kLightsDirty | kPoseChanged;
    // A model in no visibility area has nothing to update there.
    if (pvsIndex() >= 0)
        flags_ |= kVisibilityDirty;
    for (std::unique_ptr<ModelElement>& e : elements_) {
        e->flags |= ModelElement::kBoundsDirty;
        e->updateBounds();
    }
    return true;
}

void Model::moveToPose(const Pose& pose)
{
    // Raised without a distance test, also when physics takes over the placing.
    flags_ |= kLightSetDirty | kVisibilityDirty | kLightsDirty | kPoseChanged;
    if (!placePhysics(pose))
        setWorldPose(pose);
    // The controller is told the new pose whichever way the model was placed, with a default step.
    if (controller_)
        controller_->setPose(pose, FrameTimeStep{});
}

void Model::setPoseFromMatrix(const Pose& matrix, Pose& out)
{
    float lengths[3];
    // A row (0, 2, 0) gives length 2 and the stored row (0, 1, 0). Lengths are never negative, so
    // mirroring stays in the rows.
    for (int r = 0; r < 3; ++r)
        out.rotation.row[r] = normalisedRow(matrix.rotation.row[r], r, lengths[r]);
    scale_ = {lengths[0], lengths[1], lengths[2]};
    out.translation = matrix.translation;
}

void Model::setDirection(const Vector3& direction)
{
    Pose p = pose_;
    float length;
    // Height is dropped so the model stays upright; a straight up or down direction has no length
    // left and falls back to the x axis.
    p.rotation.row[0] = normalisedRow({direction.x, 0.0f, direction.z}, 0, length);
    p.rotation.row[1] = {0.0f, 1.0f, 0.0f};
    const Vector3& x = p.rotation.row[0];
    // The cross product of row 0 with up, which reduces to (-x.z, 0, x.x): direction (1, 0, 0)
    // gives (0, 0, 1).
    const Vector3 z{x.y * 0.0f - x.z * 1.0f, x.z * 0.0f - x.x * 0.0f, x.x * 1.0f - x.y * 0.0f};
    p.rotation.row[2] = normalisedRow(z, 2, length);
    setWorldPose(p);
}

void Model::getHeadingPose(Pose& out) const
{
    // A quarter turn about row 1: an identity pose gives row 0 as (0, 0, 1) and row 2 as (-1, 0,
    // 0). Reading from pose_ keeps the swap from using an overwritten row.
    out = pose_;
    out.rotation.row[0] = pose_.rotation.row[2];
    out.rotation.row[2] = pose_.rotation.row[0] * -1.0f;
}

float Model::getEyeHeight()
{
    if (!dataLoaded())
        return 0.0f;
    // The eye bone is preferred, then the head, then the height of the mesh.
    int32_t bone = boneIndex("eyel");
    if (bone < 0)
        bone = boneIndex("bip01 head");
    // The bone matrix is relative to the model, so its height needs the scale: 1.5 at scale 2
    // gives 3.15 with the fixed offset.
    if (bone >= 0)
        return skeleton_.bones()[size_t(bone)].matrix.translation.y * scale_.y + 0.15f;
    Vector3 size;
    meshData()->size(size);
    return size.y;
}

void Model::getHeadPose(Pose& out)
{
    // A missing head bone gives index -1, which the call refuses, and the model's own pose stands
    // in.
    if (!boneWorldMatrix(boneIndex("bip01 head"), out))
        out = pose_;
}

bool Model::getEyePoint(Vector3& out)
{
    Pose eye;
    if (!controller_ || !controller_->getEye(eye))
        return false;
    Pose head;
    getHeadPose(head);
    out = {eye.translation.x, head.translation.y, eye.translation.z};
    return true;
}

void Model::getBounds(Vector3& min, Vector3& max) const
{
    if (flags_ & (kShadowReceptor | kGridDebug))
        return;
    // The box starts inside out so the first corner replaces both ends; without elements it is
    // returned that way, min above max.
    min = {10000.0f, 10000.0f, 10000.0f};
    max = {-10000.0f, -10000.0f, -10000.0f};
    for (const std::unique_ptr<ModelElement>& e : elements_) {
        for (const Vector3& p : e->box.box().corners) {
            min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
            max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        }
    }
}

const Intersection* Model::pvsElementBounds(int32_t element) const
{
    if (element < 0 || size_t(element) >= elements_.size())
        return nullptr;
    return &elements_[size_t(element)]->box;
}

bool Model::worldMatrix(Pose& out)
{
    out = pose_;
    return true;
}

bool Model::boneWorldMatrix(int32_t bone, Pose& out)
{
    // Bones are refused while the skeleton waits for a sync, so callers must handle false even for
    // a valid index.
    if (bone < 0 || size_t(bone) >= skeleton_.bones().size() || skeleton_.needsSync())
        return false;
    out = skeleton_.bones()[size_t(bone)].matrix;
    // The rotation uses the unscaled pose to keep its rows at unit length, while the position goes
    // through the scaled one. With scale 2 and an unrotated model at (10, 0, 0), a bone at (0,
    // 1.5, 0) lands at (10, 3, 0).
    multiplyRotations(out, pose_);
    transformPoint(out.translation, scaledPose());
    return true;
}

bool Model::parentBoneWorldMatrix(int32_t bone, Pose& out)
{
    // The index is checked here because it is used to read the parent; a parent of -1 is then
    // refused by boneWorldMatrix.
    if (bone < 0 || size_t(bone) >= skeleton_.bones().size())
        return false;
    return boneWorldMatrix(skeleton_.bones()[size_t(bone)].parent, out);
}

int32_t Model::boneIndex(const char* bone)
{
    return bone ? skeleton_.find(bone) : -1;
}

bool Model::validate()
{
    if (elements_.empty())
        return Log::error("Fail to validate object: Object must has at least 1 element");
    // Each element's detail level must lie in 0..2.
    for (const std::unique_ptr<ModelElement>& e : elements_)
        if (e->currentLevel < 0 || e->currentLevel > 2)
            return Log::error("Object element lod index is invalid");
    // A model created unnamed fails here until rename gives it a name.
    if (name_.empty())
        return Log::error("Fail to validate object: Object must have a name");
    return true;
}

} // namespace qm
