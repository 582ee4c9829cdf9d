#pragma once

#include "core/math/Pose.h"
#include "core/time/FrameTimeStep.h"
#include "model/AnimationSkeleton.h"
#include "model/ModelActions.h"
#include "model/ModelDataManager.h"
#include "model/ModelAnimation.h"
#include "model/ModelController.h"
#include "model/ModelProperty.h"
#include "objects/GameObject.h"
#include "objects/LightSetHolder.h"
#include "objects/PvsMember.h"
#include "physics/PhysicsOwner.h"
#include "resources/manager/ResourceUser.h"
#include "script/ScriptHeldObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class KzModelDefault;
class ModelCamera;
class ModelElement;
class ModelHost;
class ModelLight;
class MorphInstance;
class PhysicsModel;
struct LightSet;

// One placed instance of a model resource in a scene: its name, world pose and scale, one
// element state per resource element, its skeleton and animation, action zones, lights and
// light set. Registered in its scene's visibility block; lights linked to it take its light set.
class Model : public ScriptHeldObject<Model>,
              public ResourceUser,
              public PvsMember,
              public LightSetHolder,
              public PhysicsOwner {
public:
    using Record = ModelDataManager::Record;

    // Flag bits; their positions are saved.
    static constexpr uint32_t kVisible = 1u << 1;
    static constexpr uint32_t kInView = 1u << 2;
    static constexpr uint32_t kDrawn = 1u << 3;
    static constexpr uint32_t kMoving = 1u << 4;
    static constexpr uint32_t kPhysicsLights = 1u << 5;
    static constexpr uint32_t kKeepActive = 1u << 6;
    static constexpr uint32_t kLightSetDirty = 1u << 8;
    static constexpr uint32_t kVisibilityDirty = 1u << 9;
    static constexpr uint32_t kLightsDirty = 1u << 10;
    static constexpr uint32_t kPoseChanged = 1u << 11;
    static constexpr uint32_t kTextureSetDirty = 1u << 12;
    static constexpr uint32_t kPushed = 1u << 13;
    static constexpr uint32_t kPhysicsPose = 1u << 14;
    static constexpr uint32_t kPhysicsDriven = 1u << 15;
    static constexpr uint32_t kHasController = 1u << 16;
    static constexpr uint32_t kMainCharacter = 1u << 17;
    static constexpr uint32_t kStepBit = 1u << 18;
    static constexpr uint32_t kPushSucceeded = 1u << 20;
    static constexpr uint32_t kShadowCaster = 1u << 21;
    static constexpr uint32_t kShadowReceptor = 1u << 22;
    static constexpr uint32_t kGridDebug = 1u << 23;
    static constexpr uint32_t kMoved = 1u << 24;
    static constexpr uint32_t kRootLinked = 1u << 27;
    static constexpr uint32_t kRulesPending = 1u << 29;
    static constexpr int32_t kMaxTextureSet = 99;
    static constexpr const char* kClassName = "Object";

    // Refuses a resource whose file is missing ("Resource for model [%s] is invalid").
    static Model* createModel(ModelHost& host, int32_t sceneId, Record& resource, const char* name,
                              bool unnamed = false);
    Model(ModelHost& host, int32_t sceneId, Record& resource, const char* name);
    ~Model() override;

    // Builds the instance from its resource: pose and scale from the matrix, elements,
    // lights, the light set, texture set and action zones. Flags bit 0 clears the rules.
    bool create(const Pose& matrix, uint32_t createFlags);

    GameObjectKind kind() const override { return GO_MODEL; }
    const char* displayName() const override { return name_.c_str(); }
    const char* resourceUserName() const override { return name_.c_str(); }
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool validate() override;
    bool isHidden() const override { return !(flags_ & kVisible); }
    bool isVisible() const override { return (flags_ & kVisible) != 0; }
    bool worldMatrix(Pose& out) override;
    bool boneWorldMatrix(int32_t bone, Pose& out) override;
    int32_t boneIndex(const char* bone) override;
    bool subStepUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool frameUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool lightingChanged() override;
    void release() override;
    // What each update reads of its skeleton, animation, step, actions, lights and elements
    // (ModelWalkPrefetch.cpp).
    void prefetchUpdate(UpdatePhase phase, int stage) const override;
    bool parentBoneWorldMatrix(int32_t bone, Pose& out);
    // The world pose of the bone that stands for the model (shadows, dynamic light sets):
    // false without one; a name that no longer resolves is cleared.
    bool referenceBoneMatrix(Pose& out);
    const std::string& referenceBone() const { return referenceBone_; }

    PvsMember* pvsMember() override { return this; }
    int32_t pvsElementCount() const override { return int32_t(elements_.size()); }
    const Intersection* pvsElementBounds(int32_t element) const override;
    bool pvsAnimating() const override { return animation_ && animation_->isAnimating(); }
    const char* lightSetName() const override { return lightsetName_.c_str(); }

    bool rename(const char* name);
    int32_t findElement(const char* name) const;
    // Stores the pose; true (with the update flags raised) when it moved by more than 0.001.
    bool setWorldPose(const Pose& pose);
    void moveToPose(const Pose& pose);
    // Row lengths become the scale; out takes the normalised rows and the translation.
    void setPoseFromMatrix(const Pose& matrix, Pose& out);
    void setDirection(const Vector3& direction);
    void getHeadingPose(Pose& out) const;
    float getEyeHeight();
    void getHeadPose(Pose& out);
    // What the controller looks at: its eye frame's x and z at the head's height; false
    // without a controller or an eye.
    bool getEyePoint(Vector3& out);
    // Leaves both untouched for receptors and grid objects.
    void getBounds(Vector3& min, Vector3& max) const;
    // The pose with its rows multiplied by the scale.
    Pose scaledPose() const;

    bool setVisible(bool visible);
    bool set_texture(int32_t set);
    void applyProperty(const ModelProperty& property);
    // Applies a light set the scene chose (its default set).
    void takeLightSet(const LightSet& set);
    void applyLightset();
    bool collectElementLights(std::vector<uint32_t>& out);
    // Once per frame from the render entry: in view and drawn; true when drawn or kept active.
    bool visibilityTest();
    // Replaces the movement controller with a new one of the type (0 none) from the factory.
    bool createController(uint32_t type);
    ModelController* controller() const { return controller_.get(); }
    // The controller asks to go while its own code runs: it is freed once the model's call
    // into it has returned.
    void dropController() { dropController_ = true; }
    // Orders the skeleton when bones came or went and maps the elements' bones onto it.
    void synchronizeSkeleton();

    // Physics (ModelPhysics.cpp): the physics model of the resource's name (or `name`).
    bool attachPhysics(const char* name = nullptr);
    void detachPhysics();
    PhysicsModel* physicsModel() const;
    int32_t physicsControllerType() const override { return controllerType_; }
    bool givePhysicsController(uint32_t type) override { return createController(type); }
    void setPhysicsBits(uint32_t mask, uint32_t bits) override;
    bool physicsPoseChanged(int32_t bone) override;

    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    const Pose& pose() const { return pose_; }
    const Pose& inversePose() const { return inversePose_; }
    const Vector3& scale() const { return scale_; }
    void setScale(const Vector3& scale) { scale_ = scale; }
    int32_t textureSet() const { return int32_t(property_.textureSet); }
    const ModelProperty& property() const { return property_; }
    const std::string& lightsetName() const { return lightsetName_; }
    const LightSet* lightSet() const { return lightSet_; }
    // The model this one is linked to; null without a link (nothing is looked up then).
    Model* linkedModel() const;
    float lookDistance = 4.0f;
    float walkDistance = -1.0f;
    int32_t pvsArea() const { return pvsIndex(); }

    Record& resource() const { return resource_; }
    // The mesh resource once its header is loaded; null for other kinds and before.
    KzModelDefault* meshData() const;
    bool dataLoaded() const;
    // The same, with the mesh data the caller looked up.
    bool dataLoaded(const KzModelDefault* data) const;
    ModelHost& host() const { return host_; }
    std::vector<std::unique_ptr<ModelElement>>& elements() { return elements_; }
    AnimationSkeleton& skeleton() { return skeleton_; }
    // null when the host runs no animation.
    ModelAnimation* animation() const { return animation_.get(); }
    // Compiles and plays a sequence on the body or face layer, logging a failure.
    bool sequence(const std::string& text, ModelAnimation::Layer layer, bool idle);
    ModelActions& actions() { return actions_; }

    // Speech (ModelVoice.cpp): one lip-sync morph at a time, played with its voice sound.
    bool createMorph(const char* name);
    bool releaseMorph();
    // The voice's duration in seconds; 0 when it cannot play.
    double voice(const char* sound);
    MorphInstance* morph() const { return morph_.get(); }
    // The sub-step running now (or last), for what animation events start.
    const FrameTimeStep& currentStep() const { return step_; }
    // An animation event passed on enter or leave (ModelEvents.cpp); false for an invalid
    // code or foot, or an event dropped because the model is out of view.
    bool onAnimationEvent(const char* animation, const char* event, const FrameTimeStep& step, bool leave,
                          bool force);
    const std::vector<uint32_t>& lightHandles() const { return lights_; }

private:
    void createElements();
    void createLights();
    void linkLight(uint32_t handle, const ModelLight& record);
    void releaseLights();
    void refreshElementOwners();
    bool pushElements();
    void popElements();
    void setUpdateFlags();
    bool loadResource();
    // The physics model's part of placing the model; false when the model places itself.
    bool placePhysics(const Pose& pose);
    void physicsStep();
    void physicsLateStep(const FrameTimeStep& step);
    void followPhysicsBones();
    // walkDistance: an unseen follower keeps near the main character; a character controller
    // is sent after it or told to stay.
    void followMainCharacter();
    void showPhysics(bool visible);
    // Item 11 of the saved state.
    int32_t readElements(StreamReader& in);
    // Item 16 of the saved state.
    int32_t writeAnimation(DataStream& stream) const;
    int32_t readAnimation(DataStream& stream);
    // The movement the animation carried, added along the scaled axes.
    void applyRootMotion();
    // Frees a controller that asked to go.
    void settleController();
    // The morph's weights for this sub-step go to the skeleton's mouth channels.
    void updateMorph(const FrameTimeStep& step);
    bool footstepEvent(const char* foot);

    // What every per-frame walk reads comes first: flags, elements, light set, controller,
    // pose and scale.
    ModelHost& host_;
    Record& resource_;
    uint32_t flags_ = kVisible | kInView | kLightSetDirty | kVisibilityDirty | kLightsDirty;
    int32_t sceneId_ = 0;
    std::vector<std::unique_ptr<ModelElement>> elements_;
    const LightSet* lightSet_ = nullptr;
    std::unique_ptr<ModelController> controller_;
    bool dropController_ = false;
    // Read from a save and not pushed since: the push leaves the read state to the first step.
    bool readFromSave_ = false;
    uint32_t physicsModel_ = 0;
    // The movement controller's type (0 none), kept while no controller of that kind exists.
    int32_t controllerType_ = 0;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    Pose pose_;
    Pose inversePose_;
    std::string lightsetName_;
    std::string referenceBone_;
    std::string name_;
    ModelProperty property_;
    std::vector<uint32_t> lights_;
    std::vector<uint32_t> particles_;
    AnimationSkeleton skeleton_;
    // After the skeleton: the animation holds the skeleton's bones.
    std::unique_ptr<ModelAnimation> animation_;
    std::unique_ptr<MorphInstance> morph_;
    // The game time of the last sub-step, for the morph's save record.
    double clock_ = 0.0;
    FrameTimeStep step_;
    ModelActions actions_;
};

// True when every rotation and translation component differs by at most the tolerance.
bool posesNearlyEqual(const Pose& a, const Pose& b, float tolerance);

} // namespace qm
