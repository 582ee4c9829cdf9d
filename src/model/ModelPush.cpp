/*
 * Takes a model through its life on screen: push and pop acquire and give up what it needs, the
 * steps move it, and release takes it apart. subStepUpdate handles physics pose, morph, animation
 * and root motion; subStepLateUpdate handles link, following, controller and skeleton; frameUpdate
 * prepares bones and lights. They share flags_: visibilityTest decides kInView and kDrawn, which
 * the steps read to skip work, and dirty bits postpone lighting and visibility work. A model has
 * to be visible before it can be pushed.
 */
#include "model/Model.h"

#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "core/volume/IntersectionSphere.h"
#include "model/KzModelDefault.h"
#include "model/ModelContext.h"
#include "model/ModelElement.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"
#include "model/MorphInstance.h"
#include "objects/ObjectHandle.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace qm {

bool Model::push()
{
    if (flags_ & kPushed)
        return Log::error("Can't push object [%s] twice", name_.c_str());
    if (!(flags_ & kVisible))
        return Log::error("Can't push invisible model: push only at visible phase");
    // Listed on the record, so the resource stays while the model shows it.
    bool ok = resource_.pushReference(*this);
    // The call stands left of ok, here and below, so it runs even after an earlier failure;
    // kPushed is set regardless, so pop can undo what was done.
    ok = loadResource() && ok;
    if (ok && host_.meshDevice().target.device)
        ok = resource_.entry().allocate(true);
    ok = ModelContext::add(*this, host_.renderList()) && ok;
    flags_ |= kPushed;
    ok = pushElements() && ok;
    flags_ &= ~kShadowCaster;
    referenceBone_.clear();
    // The first name the skeleton has wins, so a model with both bones uses bip01 as the reference
    // for its lighting position.
    for (const char* bone : {"bip01", "body"})
        if (boneIndex(bone) >= 0) {
            flags_ |= kShadowCaster;
            referenceBone_ = bone;
            break;
        }
    // Without such a bone, one element whose name starts with castshadow_ is enough.
    if (!(flags_ & kShadowCaster))
        if (KzModelDefault* data = meshData())
            for (const std::unique_ptr<KzModelElement>& e : data->elements)
                if (e->name.starts_with("castshadow_"))
                    flags_ |= kShadowCaster;
    host_.registerShadows(*this, (flags_ & kShadowCaster) != 0, (flags_ & kShadowReceptor) != 0);
    if (animation_)
        ok = animation_->push() && ok;
    if (controller_)
        ok = controller_->onPush() && ok;
    if (morph_ && !(morph_->flags() & MorphInstance::PUSHED))
        ok = morph_->push() && ok;
    // kPushed tells that a pop is due, kPushSucceeded that no stage reported a failure.
    flags_ = ok ? flags_ | kPushSucceeded : flags_ & ~kPushSucceeded;
    setUpdateFlags();
    // A model read from a save stands as it was saved (pose, movement, animation) until the
    // first frame steps it; a still step here would move it on.
    if (!std::exchange(readFromSave_, false)) {
        // The exchange has cleared readFromSave_, so only the first push after a load skips this
        // step.
        const FrameTimeStep still{};
        subStepUpdate(still, 0);
        subStepLateUpdate(still, 0);
    }
    return ok;
}

bool Model::pushElements()
{
    bool ok = true;
    for (size_t i = 0; i < elements_.size(); ++i) {
        ModelElement& e = *elements_[i];
        if (!(e.flags & ModelElement::kShown))
            continue;
        if (!e.push())
            ok = Log::error("Can't push %i element from model [%s]", int32_t(i), name_.c_str());
    }
    synchronizeSkeleton();
    return ok;
}

void Model::setUpdateFlags()
{
    if (pvsIndex() >= 0)
        flags_ |= kVisibilityDirty;
    flags_ |= kLightSetDirty | kLightsDirty | kPoseChanged;
}

// Undoes push but leaves kVisible set, so the model can be pushed again without setVisible.
bool Model::pop()
{
    if (!(flags_ & kPushed))
        return Log::error("Can't pop object [%s]: push first", name_.c_str());
    flags_ &= ~(kPushSucceeded | kShadowCaster);
    host_.unregisterShadows(*this);
    ModelContext::remove(*this);
    popElements();
    if (animation_)
        animation_->pop();
    if (controller_)
        controller_->onPop();
    if (morph_ && (morph_->flags() & MorphInstance::PUSHED))
        morph_->pop();
    // A failed push may have left no reference on the resource, so this is checked first.
    if (resourcePushed())
        resource_.popReference(*this);
    flags_ &= ~(kPushed | kInView | kDrawn);
    return true;
}

void Model::popElements()
{
    for (size_t i = 0; i < elements_.size(); ++i)
        if ((elements_[i]->flags & ModelElement::kPushed) && !elements_[i]->pop())
            Log::error(" Can't pop %i element from model [%s]", int32_t(i), name_.c_str());
    skeleton_.synchronize();
}

void Model::synchronizeSkeleton()
{
    if (!skeleton_.needsSync())
        return;
    skeleton_.synchronize();
    for (std::unique_ptr<ModelElement>& e : elements_)
        if (e->level && !e->level->bones.empty()) {
            // Synchronising can change the skeleton's bones, so each element's map from its own
            // bones is rebuilt and what it remembered of still bones is dropped.
            skeleton_.remapElement(e->level->bones, e->boneMap, "undefined");
            e->forgetStillBones();
        }
}

bool Model::setVisible(bool visible)
{
    if (visible == ((flags_ & kVisible) != 0))
        return true;
    Log::info("%s object %s", visible ? "Show" : "Hide", name_.c_str());
    showPhysics(visible);
    if (!visible) {
        flags_ &= ~kVisible;
        return (flags_ & kPushed) ? pop() : true;
    }
    // Set before push, which refuses an invisible model.
    flags_ |= kVisible;
    const bool ok = push();
    flags_ |= kVisibilityDirty | kLightsDirty | kPoseChanged;
    // The still step reads kInView and kDrawn, so they are decided first.
    visibilityTest();
    const FrameTimeStep still{};
    subStepUpdate(still, 0);
    subStepLateUpdate(still, 0);
    return ok;
}

bool Model::set_texture(int32_t set)
{
    if (set == int32_t(property_.textureSet) && !(flags_ & kTextureSetDirty))
        return true;
    if (set < 0 || set > kMaxTextureSet) {
        Log::error("Invalid texture set [%i] for model [%s]: Choice default value", set, name_.c_str());
        set = 0;
    }
    property_.textureSet = uint32_t(set);
    for (std::unique_ptr<ModelElement>& e : elements_) {
        if (e->textureSet() == set)
            continue;
        // An element in use is popped before its set changes and pushed again after, so what it
        // holds belongs to the new set.
        const bool repush = (e->flags & (ModelElement::kPushed | ModelElement::kShown)) ==
                            (ModelElement::kPushed | ModelElement::kShown);
        if (repush)
            e->pop();
        e->setTextureSet(set);
        if (repush)
            e->push();
    }
    synchronizeSkeleton();
    flags_ &= ~kTextureSetDirty;
    lightingChanged();
    return true;
}

void Model::applyProperty(const ModelProperty& property)
{
    // Runs before the copy: once property_ held the new number, set_texture could see no change
    // and return early, leaving the elements on their old textures.
    set_texture(int32_t(property.textureSet));
    property_ = property;
    flags_ |= kRulesPending;
}

void Model::takeLightSet(const LightSet& set)
{
    lightsetName_ = host_.lightSetName(set);
    lightSet_ = &set;
    applyLightset();
}

void Model::applyLightset()
{
    if (lightsetName_.empty())
        return;
    if (!lightSet_)
        lightSet_ = host_.namedLightSet(lightsetName_.c_str());
    if (!lightSet_)
        return;
    // Filled afresh on every call; its storage is kept (main thread only).
    static std::vector<MaterialColorSet> colours;
    host_.lightSetColours(*lightSet_, colours);
    for (std::unique_ptr<ModelElement>& e : elements_)
        e->setLightSet(lightSet_, colours);
}

Model* Model::linkedModel() const
{
    const uint32_t target = link().target();
    return target ? dynamic_cast<Model*>(resolveObjectHandle(target)) : nullptr;
}

bool Model::lightingChanged()
{
    // Cleared before anything can fail, so frameUpdate does not retry a missing light set every
    // frame unless the model is drawn and moving.
    flags_ &= ~kLightSetDirty;
    // Drawn moving models come here every frame: the name is built in storage kept for it.
    static std::string wanted;
    // Modes outside 0 to 3 take the nearest rule: -1 uses the first, 7 the last.
    wanted = property_.lightRules[size_t(std::clamp(host_.lightSetMode(*this), 0, 3))];
    std::transform(wanted.begin(), wanted.end(), wanted.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // A linked model takes its parent's current set name in place of its own rule; if that name is
    // empty, it gets a dynamic set.
    if (Model* parent = linkedModel(); parent && parent != this)
        wanted = parent->lightsetName();
    const LightSet* set = nullptr;
    if (wanted.empty()) {
        // The light is sampled at the reference bone, which animation may carry away from the
        // model's origin; without such a bone the model's own position is used.
        Pose at = pose_;
        referenceBoneMatrix(at);
        IntersectionSphere sphere;
        sphere.setCentreAndRadius(at.translation, 0.5f);
        set = host_.dynamicLightSet(*this, sphere);
        if (!set)
            return Log::error("Can't setup dynamic lightset for model [%s]", name_.c_str());
    } else {
        set = host_.namedLightSet(wanted.c_str());
        if (!set)
            return Log::error("Cannot find lightset with name [%s] for object [%s] (model [%s])", wanted.c_str(),
                              name_.c_str(), resource_.name());
    }
    // A set without a name is refused, since linked models and applyLightset go by lightsetName_.
    const char* setName = host_.lightSetName(*set);
    if (!setName || !*setName)
        return Log::systemError("Try to set model [%s] lightset to %s", name_.c_str(), "NULL");
    if (lightsetName_ != setName)
        lightsetName_ = setName;
    lightSet_ = set;
    applyLightset();
    return true;
}

bool Model::referenceBoneMatrix(Pose& out)
{
    if (referenceBone_.empty())
        return false;
    const int32_t bone = boneIndex(referenceBone_.c_str());
    if (bone < 0) {
        // The name is forgotten, so the failing lookup is not repeated until push chooses a bone
        // again.
        referenceBone_.clear();
        return false;
    }
    return boneWorldMatrix(bone, out);
}

bool Model::collectElementLights(std::vector<uint32_t>& out)
{
    if ((flags_ & (kVisible | kInView)) != (kVisible | kInView))
        return false;
    for (std::unique_ptr<ModelElement>& e : elements_) {
        if (!(e->flags & ModelElement::kShown))
            continue;
        // Adds each handle once: lists {4, 7} and {7, 9} give 4, 7, 9. out is not cleared, so
        // handles already in it count for the result.
        for (uint32_t handle : e->lightHandles)
            if (std::find(out.begin(), out.end(), handle) == out.end())
                out.push_back(handle);
    }
    return !out.empty();
}

bool Model::visibilityTest()
{
    // Cleared first, so every early return leaves the model out of view.
    flags_ &= ~(kInView | kDrawn);
    if (!(flags_ & kVisible))
        return false;
    if (Model* parent = linkedModel(); parent && !(parent->flags() & kInView))
        return false;
    const bool fixedScreen = host_.fixedScreen();
    if (fixedScreen && !host_.visibleOnScreen(*this))
        return false;
    ModelCamera* camera = host_.camera(*this);
    // The resource's elements and data state, looked up once for every element.
    KzModelDefault* data = meshData();
    const bool loaded = dataLoaded(data);
    for (std::unique_ptr<ModelElement>& e : elements_) {
        e->updateBounds(e->resourceElement(data), loaded);
        e->updateDepthKey(camera, fixedScreen);
    }
    // All bounds are refreshed before this and the element tests, so neither works with the box of
    // an older pose.
    if ((flags_ & kVisibilityDirty) && pvsIndex() >= 0)
        host_.updateVisibility(*this);
    // An element in the area but not drawn sets kInView alone: animation events and light
    // collection go on, while kDrawn stays off.
    for (std::unique_ptr<ModelElement>& e : elements_) {
        if (e->visibilityTest(camera, e->resourceElement(data)))
            flags_ |= kDrawn | kInView;
        else if (e->flags & ModelElement::kInArea)
            flags_ |= kInView;
    }
    flags_ &= ~kVisibilityDirty;
    return (flags_ & (kDrawn | kKeepActive)) != 0;
}

bool Model::subStepUpdate(const FrameTimeStep& step, uint32_t bits)
{
    flags_ &= ~kMoved;
    if (!(flags_ & kVisible))
        return true;
    if ((flags_ & kDrawn) && ((flags_ & kPhysicsLights) || (bits & 2u)))
        flags_ |= kLightsDirty;
    if ((bits & 4u) && (flags_ & kDrawn) && host_.camera(*this))
        for (std::unique_ptr<ModelElement>& e : elements_)
            if ((e->flags & (ModelElement::kDrawn | ModelElement::kReflection)) ==
                (ModelElement::kDrawn | ModelElement::kReflection)) {
                Vector3 point, normal;
                e->mirrorPlane(point, normal);
                host_.setMirrorPlane(point, normal);
            }
    physicsStep();
    step_ = step;
    updateMorph(step);
    if (!animation_)
        return true;
    // Events of a model nobody sees are skipped.
    animation_->update(step.game.step, !(flags_ & (kInView | kKeepActive)));
    if (animation_->rootMotionPending())
        applyRootMotion();
    return true;
}

void Model::applyRootMotion()
{
    // Taken before the link check, so the motion of a linked model is discarded and does not pile
    // up; its pose comes from the link.
    const BoneTransform motion = animation_->takeRootMotion();
    if (link().target())
        return;
    // A controller carries the model by the motion (through its physics body).
    if (controller_) {
        const float rotation[4] = {motion.rotation.x, motion.rotation.y, motion.rotation.z, motion.rotation.w};
        controller_->move(motion.translation, rotation);
        // move may have asked for the controller's end, so the controller is not used after this.
        settleController();
        return;
    }
    // The scaled pose's rows turn the motion into world space: a local motion of (0, 0, 2) moves
    // the model by twice row 2. The motion's rotation is not applied on this path.
    const Pose world = scaledPose();
    Pose moved = pose_;
    moved.translation = moved.translation + world.rotation.row[0] * motion.translation.x +
                        world.rotation.row[1] * motion.translation.y + world.rotation.row[2] * motion.translation.z;
    setWorldPose(moved);
}

bool Model::subStepLateUpdate(const FrameTimeStep& step, uint32_t)
{
    if (!(flags_ & kVisible))
        return true;
    // The link reports a target that went away; an invisible target leaves the model.
    if (Pose world; link().target() && link().evaluate(world))
        moveToPose(world);
    if ((controller_ || (flags_ & kInView)) && !host_.world().mainDialogPlaying())
        followMainCharacter();
    if (controller_)
        controller_->update(step);
    // A controller marked for dropping during its update goes only after update has returned, not
    // while its own code is running.
    settleController();
    physicsLateStep(step);
    synchronizeSkeleton();
    // Blended bones get their matrices from the animation; still ones keep their transforms.
    if (!animation_ || !animation_->updateSkeleton())
        skeleton_.updateMatrices();
    // Needs kPoseChanged, so it stays above the line that clears the flag.
    followPhysicsBones();
    flags_ &= ~(kStepBit | kPoseChanged);
    if ((flags_ & (kVisible | kDrawn)) == (kVisible | kDrawn))
        actions_.update();
    return true;
}

bool Model::frameUpdate(const FrameTimeStep&, uint32_t)
{
    if (!(flags_ & kVisible))
        return true;
    // The resource's data state, looked up once for every element: skinning leaves it alone.
    const bool loaded = dataLoaded();
    for (std::unique_ptr<ModelElement>& e : elements_)
        if (e->flags & ModelElement::kShown)
            e->updateBones(loaded);
    // A drawn moving model is relit each frame, as its dynamic light set depends on where it
    // stands.
    if ((flags_ & kLightSetDirty) || (flags_ & (kDrawn | kMoving)) == (kDrawn | kMoving))
        lightingChanged();
    // Out of view kLightsDirty stays set, so the lights are collected once the model is in view
    // again. lightSet_ has been settled just above.
    if ((flags_ & (kInView | kLightsDirty)) == (kInView | kLightsDirty)) {
        flags_ &= ~kLightsDirty;
        // The scene's lights are walked once for a few elements.
        constexpr size_t kTogether = 8;
        std::array<std::vector<uint32_t>*, kTogether> outs;
        std::array<const Intersection*, kTogether> volumes;
        size_t count = 0;
        for (size_t i = 0; i < elements_.size(); ++i) {
            ModelElement& e = *elements_[i];
            if (e.flags & ModelElement::kLitMaterials) {
                e.lightHandles.clear();
                outs[count] = &e.lightHandles;
                volumes[count] = &e.box;
                ++count;
            }
            // Stands outside the test above, so a last unlit element still flushes a part-filled
            // batch: ten lit elements and an unlit eleventh go as 8 and 2.
            if (count > 0 && (count == kTogether || i + 1 == elements_.size())) {
                host_.collectLightsOfVolumes(*this, std::span(outs.data(), count), std::span(volumes.data(), count),
                                             lightSet_);
                count = 0;
            }
        }
    }
    return true;
}

// The controllers themselves are built above the models, by the factory the engine registers:
// 1 character, 2 boat, 3 position; type 0 is none and others are refused.
void Model::settleController()
{
    if (!dropController_)
        return;
    dropController_ = false;
    flags_ &= ~kHasController;
    controllerType_ = 0;
    controller_.reset();
}

bool Model::createController(uint32_t type)
{
    dropController_ = false;
    flags_ &= ~kHasController;
    controllerType_ = 0;
    controller_.reset();
    if (type == 0)
        return true;
    // The old controller is gone by now, so a refused type leaves the model with none.
    if (type > 3)
        return Log::error("Can't create controller of type %u for object [%s]", type, name_.c_str());
    controllerType_ = int32_t(type);
    controller_ = makeModelController(*this, int32_t(type));
    flags_ |= kHasController;
    return true;
}

// Elements are reset first but destroyed last; the animation is released yet kept as an object,
// unlike the controller.
void Model::release()
{
    for (std::unique_ptr<ModelElement>& e : elements_)
        e->reset();
    if (pvsIndex() >= 0)
        host_.unregisterVisibility(*this);
    releaseLights();
    releaseMorph();
    detachPhysics();
    controllerType_ = 0;
    controller_.reset();
    flags_ &= ~kHasController;
    if (animation_)
        animation_->release();
    elements_.clear();
}

} // namespace qm
