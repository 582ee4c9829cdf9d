/*
 * Makes a stored physics model real in a scene and takes it apart again. initialise builds one
 * element per rigit, checks how controller, master and slaves may combine, joins the finished
 * actors and then tells the owner what it carries; releaseModel undoes this, joints first. Owner
 * and scene are kept as an id and a handle and resolved at each use, so a lookup can come back
 * null. Elements and joints can't be created or released while the scene simulates. Each gets a
 * user word made of the model's id and its own index.
 */
#include "physics/PhysicsModel.h"

#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsGroups.h"
#include "physics/PhysicsOwner.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "physics/RigitBounds.h"
#include "physics/RigitBuilder.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"
#include "platform/physics/ControllerManager.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Sdk.h"
#include "platform/physics/Shape.h"

#include <cstring>

namespace qm {

// Scene and owner may both be null; a zero ownerId_ means there is no owner.
PhysicsModel::PhysicsModel(PhysicsModelDataRecord& record, PhysicsScene* scene, GameObject* owner)
    : GameObject(record.name()), record_(record)
{
    if (scene) {
        scene_ = makeObjectHandle(scene);
        system_ = scene->system();
    }
    ownerId_ = owner ? owner->id() : 0;
}

// Gives null for an unavailable resource. The model starts with neither scene nor owner, so
// systemOf() relies on the system passed here until a scene is set.
PhysicsModel* PhysicsModel::createForRestore(PhysicsModelDataRecord& record, PhysicsSystem* system)
{
    if (record.entry().has(ResourceEntryBase::UNAVAILABLE))
        return nullptr;
    auto* model = new PhysicsModel(record, nullptr, nullptr);
    model->system_ = system;
    return model;
}

PhysicsModel::~PhysicsModel()
{
    // Look for leftovers before releasing, because releaseModel empties both lists. The errors
    // only report that the model wasn't released beforehand; the release still follows.
    bool actorsLeft = false;
    for (const PhysicsElement& element : elements_)
        actorsLeft = actorsLeft || element.hasSdkObject();
    if (actorsLeft)
        Log::error(" Unreleased physics model [%s]: Not all actors released", displayName());
    for (phys::Joint* joint : joints_) {
        if (joint) {
            Log::error(" Unreleased physics model [%s]: Not all joints released", displayName());
            break;
        }
    }
    releaseModel();
    smoother_.release();
}

GameObject* PhysicsModel::ownerObject() const
{
    return ownerId_ ? resolveObjectHandle(uint32_t(ownerId_)) : nullptr;
}

PhysicsOwner* PhysicsModel::owner() const
{
    // Null both when there is no owner and when the owner isn't a PhysicsOwner.
    return dynamic_cast<PhysicsOwner*>(ownerObject());
}

bool PhysicsModel::simulating() const
{
    const PhysicsScene* scene = physicsScene();
    return scene && scene->isSimulating();
}

PhysicsScene* PhysicsModel::physicsScene() const
{
    GameObject* object = scene_ ? resolveObjectHandle(scene_) : nullptr;
    return object && object->kind() == GO_PHYSICS_SCENE ? static_cast<PhysicsScene*>(object) : nullptr;
}

void PhysicsModel::setPhysicsScene(PhysicsScene* scene)
{
    // Replaces only the id bits of the handle and keeps the others. system_ is filled if still
    // empty, so a later scene doesn't replace it.
    scene_ = (scene_ & ~kObjectHandleIdMask) | (scene ? uint32_t(scene->id()) : 0);
    if (scene && !system_)
        system_ = scene->system();
}

PhysicsSystem* PhysicsModel::systemOf() const
{
    // The scene's system goes first; the stored one serves while no scene can be resolved.
    PhysicsScene* scene = physicsScene();
    return scene && scene->system() ? scene->system() : system_;
}

const char* PhysicsModel::displayName() const
{
    // The owner's name wins over the scene's. An owner or scene that is set but no longer resolves
    // gets a placeholder text, so log lines can tell that apart from a model that was never
    // linked.
    if (ownerId_) {
        const GameObject* owner = ownerObject();
        return owner ? owner->name() : "NULL OBJ PTR";
    }
    if (scene_) {
        const PhysicsScene* scene = physicsScene();
        return scene ? scene->displayName() : "NULL SCENE PTR";
    }
    return "Unlinked physics model";
}

int32_t PhysicsModel::parentSceneId() const
{
    // Gives 0 when the scene no longer resolves, even if the handle still holds its id.
    return physicsScene() ? objectHandleId(scene_) : 0;
}

uint32_t PhysicsModel::userWord(size_t index) const
{
    // Id in the low bits, index in the top byte: id 0x1234 with index 2 gives 0x02001234. One byte
    // keeps the words distinct for the first 256 indices. Element 0 and joint 0 share the same
    // word; a restore tells them apart by the callback it arrives in.
    return (uint32_t(id()) & kObjectHandleIdMask) | (uint32_t(index & 0xff) << 24);
}

bool PhysicsModel::push()
{
    if (has(PUSHED))
        return Log::error("Can't push physics model [%s] twice", displayName());
    if (!record_.pushReference(*this))
        return false;
    // Set only after the record took the reference, so pop gives back just what was counted.
    flags_ |= PUSHED;
    return true;
}

bool PhysicsModel::pop()
{
    if (!has(PUSHED))
        return Log::error("Can't pop physics model [%s]: push first", displayName());
    record_.popReference(*this);
    flags_ &= ~PUSHED;
    return true;
}

bool PhysicsModel::headerInMemory()
{
    ResourceEntry<KzPhysicsModelData>& entry = record_.entry();
    // Loads the header on demand; callers use this as the gate before they read data().
    return entry.has(ResourceEntryBase::HEADER_LOADED) || entry.loadHeader(nullptr);
}

bool PhysicsModel::allocateData()
{
    ResourceEntry<KzPhysicsModelData>& entry = record_.entry();
    return headerInMemory() && entry.allocate(false);
}

bool PhysicsModel::initialise(const Vector3& scale)
{
    // INITIALISED is set only at the very end, so a call that fails can be repeated.
    if (has(INITIALISED))
        return error(this, "Can't initialize physics model [%s] twice: Release first", displayName());
    flags_ |= INITIALISING;
    scale_ = scale;
    if (!headerInMemory()) {
        flags_ &= ~INITIALISING;
        return false;
    }
    // The list gets its full size first, because createElement refuses an index past its end.
    elements_.assign(data()->rigits.size(), PhysicsElement{});
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (!createElement(i)) {
            // No ghost bodies: what was made before the failure goes too.
            releaseSdkObjects();
            flags_ &= ~INITIALISING;
            return false;
        }
    }
    // Failing paths call releaseSdkObjects themselves: releaseModel returns early while
    // INITIALISED isn't set and would leave the actors standing.
    if (!checkRules()) {
        releaseSdkObjects();
        flags_ &= ~INITIALISING;
        return false;
    }
    setCountFlags();
    // Joints come after all elements, since createJoint looks up the actors by element position. A
    // joint that can't be made leaves its slot null and doesn't fail the model.
    joints_.assign(data()->joints.size(), nullptr);
    for (size_t j = 0; j < joints_.size(); ++j)
        createJoint(j);
    flags_ &= ~INITIALISING;
    // Can't be tested earlier, as HAS_CONTROLLER is derived from the elements just built.
    if (has(HAS_CONTROLLER) && !ownerObject()) {
        releaseSdkObjects();
        return Log::error("Expected source model for physics model [%s]", displayName());
    }
    applyOwnerRules();
    smoother_.setStageTimes(2, 0.05f, 0.05f);
    // A new controller's smoothed position starts where it stands, not at the origin.
    if (has(HAS_CONTROLLER) && elements_[size_t(masterIndex_)].controller) {
        double position[3];
        elements_[size_t(masterIndex_)].controller->filteredPosition(position);
        smoother_.reset({float(position[0]), float(position[1]), float(position[2])}, 0.0);
    }
    flags_ |= INITIALISED;
    return true;
}

// A controller model's owner walks as a character; the owner's physics bits follow the kind
// of model it carries.
void PhysicsModel::applyOwnerRules()
{
    PhysicsOwner* owner = this->owner();
    if (!owner)
        return;
    if (has(HAS_CONTROLLER) && owner->physicsControllerType() != 1)
        owner->givePhysicsController(1);
    const bool controller = has(HAS_CONTROLLER);
    // A model with a controller yields POSE, LIGHTS and KEEP_ACTIVE, one with just a master yields
    // DRIVEN. checkRules has already ruled out a model with both.
    uint32_t bits = has(HAS_MASTER) ? uint32_t(PhysicsOwner::DRIVEN) : 0u;
    if (controller)
        bits |= PhysicsOwner::POSE | PhysicsOwner::LIGHTS;
    if (controller || has(HAS_BONE_DYNAMIC))
        bits |= PhysicsOwner::KEEP_ACTIVE;
    // The first argument names the four bits this model decides on, the second those that apply
    // now.
    owner->setPhysicsBits(PhysicsOwner::DRIVEN | PhysicsOwner::POSE | PhysicsOwner::LIGHTS | PhysicsOwner::KEEP_ACTIVE,
                          bits);
}

// Allows one controller, or one master, or a number of slaves, but no mix: two slaves pass, a
// master with one slave fails. It also notes the position of the controller or master in
// masterIndex_, which initialise uses afterwards to find the controller; with neither present the
// index isn't touched.
bool PhysicsModel::checkRules()
{
    int32_t controllers = 0, masters = 0, slaves = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
        const PhysicsElement& element = elements_[i];
        controllers += element.has(PhysicsElement::CONTROLLER);
        masters += element.has(PhysicsElement::MASTER);
        slaves += element.has(PhysicsElement::SLAVE);
        if (element.has(PhysicsElement::CONTROLLER) || element.has(PhysicsElement::MASTER))
            masterIndex_ = int32_t(i);
    }
    if (controllers >= 2)
        return error(this, " Invalid model [%s]: Required only one model CHARACTER CONTROLLER actor per one physics model",
                     displayName());
    if (masters >= 2)
        return error(this, " Invalid model [%s]: Required only one model MASTER actor per one physics model",
                     displayName());
    if ((controllers && (masters || slaves)) || (masters && slaves))
        return error(this,
                     " Invalid model [%s]: Physics model can use only (one character) OR (one master) OR (a number of "
                     "SLAVE) rigits per model",
                     displayName());
    return true;
}

void PhysicsModel::setCountFlags()
{
    static constexpr struct {
        uint32_t element;
        uint32_t model;
    } kCounts[] = {
        {PhysicsElement::CONTROLLER, HAS_CONTROLLER}, {PhysicsElement::MASTER, HAS_MASTER},
        {PhysicsElement::SLAVE, HAS_SLAVES},          {PhysicsElement::BONE_DYNAMIC, HAS_BONE_DYNAMIC},
        {PhysicsElement::BONE_KINEMATIC, HAS_BONE_KINEMATIC},
    };
    for (const auto& count : kCounts) {
        bool any = false;
        for (const PhysicsElement& element : elements_)
            any = any || element.has(count.element);
        // Each bit is set or cleared afresh, so nothing lingers from an earlier initialisation.
        flags_ = any ? flags_ | count.model : flags_ & ~count.model;
    }
}

// Builds the SDK object of one rigit, for initialise and for Visible when it shows an element
// again. The flags start over as BUSY alone, and BUSY gives way to CREATED only on success, so an
// element that failed can be told by its missing CREATED.
bool PhysicsModel::createElement(size_t index)
{
    PhysicsScene* scene = physicsScene();
    if (scene && scene->isSimulating())
        return Log::error("PANIC: Try to create physics actor while physics in progress. use delayed actions instead");
    if (index >= elements_.size())
        return false;
    PhysicsElement& element = elements_[index];
    if (element.has(PhysicsElement::CREATED) && element.hasSdkObject())
        return Log::error("Can't initialize physics actor twice");
    element.flags = PhysicsElement::BUSY;
    if (!headerInMemory())
        return false;
    if (index >= data()->rigits.size())
        return Log::error("Rigit object %i not created for model [%s]", int32_t(index), displayName());
    if (!scene)
        return Log::error("Can't create physics actor: Model physics scene not initialized");
    const KzPhysicsRigit& rigit = *data()->rigits[index];
    if (rigit.has(KzPhysicsRigit::STATIC))
        element.flags |= PhysicsElement::STATIC;
    // A static rigit with a mass above zero gets KINEMATIC_MOVES on top of STATIC; with mass 0 it
    // gets STATIC alone.
    if (rigit.has(KzPhysicsRigit::STATIC) && rigit.mass > 0.0f)
        element.flags |= PhysicsElement::KINEMATIC_MOVES;
    Pose base;
    if (!elementBasePose(index, rigit, element, base))
        return false;
    // The combined pose serves the bounds test only; buildElement receives the base pose. The test
    // stands first in the condition, so a rigit out of bounds never reaches the SDK.
    Pose world = rigit.rigitToParent;
    multiplyPoses(world, base);
    if (!rigitWithinBounds(rigit, scale_, world, record_.name()) || !buildElement(index, rigit, element, base))
        return false;
    element.flags = (element.flags | PhysicsElement::CREATED) & ~PhysicsElement::BUSY;
    // By default a dynamic actor marks the path grid and others don't. A controller never marks.
    // With OVERWRITE_PATHFIND the rigit decides through LOCK_PATHFIND instead: a static rigit with
    // both flags marks, a dynamic one with only the first doesn't.
    bool marks = element.actor && element.actor->isDynamic();
    if (element.controller)
        marks = false;
    else if (rigit.has(KzPhysicsRigit::OVERWRITE_PATHFIND))
        marks = rigit.has(KzPhysicsRigit::LOCK_PATHFIND);
    if (marks)
        element.flags |= PhysicsElement::MARKS_PATH_GRID;
    return true;
}

// Finds the matrix the rigit is placed from and sets the link flags along the way. With an owner
// that is a bone's matrix or the owner's own; without one it is the identity pose, and no master,
// slave or bone flag is set.
bool PhysicsModel::elementBasePose(size_t, const KzPhysicsRigit& rigit, PhysicsElement& element, Pose& pose)
{
    const bool controller = rigit.has(KzPhysicsRigit::CONTROLLER);
    if (GameObject* owner = ownerObject()) {
        // A controller ignores its bone. A negative index, whether set here or returned by the
        // lookup, selects the owner's own matrix.
        const int32_t bone = rigit.bone.empty() || controller ? -1 : owner->boneIndex(rigit.bone.c_str());
        if (bone < 0)
            owner->worldMatrix(pose);
        else
            owner->boneWorldMatrix(bone, pose);
        const bool isStatic = rigit.has(KzPhysicsRigit::STATIC);
        // The flags depend on whether a bone is named, not on whether it was found. Without a
        // bone, MODEL_LINK makes a moving rigit the MASTER and a static one a SLAVE.
        if (rigit.bone.empty() || controller) {
            if (!isStatic && rigit.has(KzPhysicsRigit::MODEL_LINK))
                element.flags |= PhysicsElement::MASTER;
            else if (isStatic && rigit.has(KzPhysicsRigit::MODEL_LINK))
                element.flags |= PhysicsElement::SLAVE;
        } else {
            element.flags |= isStatic ? PhysicsElement::BONE_KINEMATIC : PhysicsElement::BONE_DYNAMIC;
        }
        return true;
    }
    PhysicsScene* scene = physicsScene();
    GameObject* gameScene = scene ? scene->gameScene() : nullptr;
    if (!gameScene)
        return Log::error("Can't find parent game scene for physics scene [%s]", scene ? scene->displayName() : "");
    // A game scene has no world position to ask for: its geometry stands at the origin.
    pose = Pose{};
    return true;
}

bool PhysicsModel::buildElement(size_t index, const KzPhysicsRigit& rigit, PhysicsElement& element, const Pose& base)
{
    // Dereferenced untested: createElement has already made sure that there is a scene.
    PhysicsScene& scene = *physicsScene();
    if (rigit.has(KzPhysicsRigit::CONTROLLER)) {
        element.controller = createRigitController(rigit, userWord(index), scene, base, displayName());
        if (!element.controller)
            return Log::error(" Can't create physics controller [%s]", rigit.id.c_str());
        element.flags |= PhysicsElement::CONTROLLER;
        // A linked controller was given MASTER in elementBasePose. Left in place, it would count
        // as controller and master at once, and checkRules would reject the model.
        element.flags &= ~(PhysicsElement::MASTER | PhysicsElement::STATIC);
        const int32_t group = rigit.type() == RigitType::Mesh && rigit.group == 0 ? kPhysicsGroupUnnamed : rigit.group;
        if (group == kPhysicsGroupNpc)
            element.flags |= PhysicsElement::NPC;
        return true;
    }
    element.actor = createRigitActor(rigit, userWord(index), scene, base, scale_, {record_.name(), displayName()});
    if (!element.actor)
        return Log::error("Can't create physics actor [%s]", rigit.id.c_str());
    return true;
}

bool PhysicsModel::releaseElement(size_t index)
{
    PhysicsScene* scene = physicsScene();
    if (scene && scene->isSimulating())
        return Log::error(
            "PANIC: Try to release physics actor while physics simulation in progress. use delayed actions instead");
    // CREATED is required here, which is why releaseSdkObjects sets it before calling.
    if (index >= elements_.size() || !elements_[index].has(PhysicsElement::CREATED))
        return Log::error("Can't release physics actor twice");
    PhysicsElement& element = elements_[index];
    if (element.has(PhysicsElement::CONTROLLER)) {
        if (!element.controller)
            return Log::error(" Can't release physics character controller: Controller ptr=NULL");
        if (!scene)
            return Log::error(" Can't release physics actor: Model physics scene not found");
        scene->controllers().releaseController(*element.controller);
        element.controller = nullptr;
    } else {
        if (!element.actor)
            return Log::error(" Can't release physics actor: Actor ptr=NULL");
        if (!scene || !scene->nxScene())
            return Log::error(" Can't release physics actor: Model physics scene not initialized");
        // The meshes are noted while the actor still exists, because its shapes are the way to
        // reach them. They are released only after the actor, so that its shapes no longer use
        // them.
        std::vector<phys::Mesh*> meshes;
        for (uint32_t i = 0; i < element.actor->shapeCount(); ++i) {
            if (phys::Mesh* mesh = element.actor->shape(i).mesh())
                meshes.push_back(mesh);
        }
        scene->nxScene()->releaseActor(*element.actor);
        element.actor = nullptr;
        phys::Sdk* sdk = systemOf() ? systemOf()->getSdk() : nullptr;
        for (phys::Mesh* mesh : meshes) {
            if (sdk)
                sdk->releaseMesh(*mesh);
        }
    }
    element.flags &= ~PhysicsElement::CREATED;
    return true;
}

bool PhysicsModel::createJoint(size_t index)
{
    PhysicsScene* scene = physicsScene();
    if (scene && scene->isSimulating())
        return Log::error("PANIC: Try to initialize physics joint until physics scene simulation in progress");
    // joints_ must already have its full size, as the new joint is stored by index.
    if (!headerInMemory() || index >= data()->joints.size() || index >= joints_.size())
        return Log::error(" Can't create physics joint: Actor source data not allocated");
    if (!scene || !scene->nxScene())
        return Log::error(" Can't create physics actor: Model physics scene not initialized");
    // One entry per element in element order, null where it has no SDK object, so that positions
    // keep matching the rigit numbers.
    std::vector<phys::Actor*> actors;
    for (const PhysicsElement& element : elements_)
        actors.push_back(element.bodyActor());
    joints_[index] = createDataJoint(*data()->joints[index], userWord(index), *scene, actors);
    if (!joints_[index])
        return Log::error(" Can't create physics joint");
    return true;
}

bool PhysicsModel::releaseJoint(size_t index)
{
    PhysicsScene* scene = physicsScene();
    if (scene && scene->isSimulating())
        return Log::error("PANIC: Try to initialize physics joint until physics scene simulation in progress");
    if (index >= joints_.size() || !joints_[index])
        return Log::error(" Can't release physics joint: Jointptr=NULL");
    if (!scene || !scene->nxScene())
        return Log::error(" Can't release physics joint: joint physics scene not initialized");
    scene->nxScene()->releaseJoint(*joints_[index]);
    // The slot is emptied but stays in the list, so other joints keep their index and with it
    // their user word.
    joints_[index] = nullptr;
    return true;
}

void PhysicsModel::releaseSdkObjects()
{
    // Joints go first, while the actors they connect still exist.
    for (size_t j = 0; j < joints_.size(); ++j) {
        if (joints_[j])
            releaseJoint(j);
    }
    joints_.clear();
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].hasSdkObject()) {
            // An element can hold an object without the flag, for instance when Visible(false) was
            // refused its release during a simulation. Without the flag releaseElement would
            // refuse again.
            elements_[i].flags |= PhysicsElement::CREATED;
            releaseElement(i);
        }
    }
    elements_.clear();
    masterIndex_ = -1;
}

bool PhysicsModel::releaseModel()
{
    smoother_.release();
    // A second call ends here, with only the smoother released again.
    if (!has(INITIALISED))
        return true;
    // Gives back this model's own reference before the list is tested below; otherwise the record
    // would never look unused. Data that other models still refer to stays loaded.
    if (has(PUSHED))
        pop();
    releaseSdkObjects();
    flags_ &= ~INITIALISED;
    if (record_.references().empty())
        record_.entry().release();
    return true;
}

// Creates or releases the body of the element with the given name, or of all elements when
// elementName is null. Afterwards CREATED follows the request, while hasSdkObject() tells whether
// a body really exists. Data is allocated only for showing, since createElement reads the rigits.
bool PhysicsModel::Visible(bool show, const char* elementName)
{
    if (show && !allocateData())
        return Log::error("Visible: Cannot allocate physics model [%s] data", displayName());
    bool found = false;
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elementName) {
            const KzPhysicsRigit* rigit = data() && i < data()->rigits.size() ? data()->rigits[i].get() : nullptr;
            if (std::strcmp(rigit ? rigit->id.c_str() : "invalid", elementName) != 0)
                continue;
        }
        found = true;
        PhysicsElement& element = elements_[i];
        if (show) {
            if (!element.hasSdkObject())
                createElement(i);
            element.flags |= PhysicsElement::CREATED;
        } else {
            if (element.hasSdkObject())
                releaseElement(i);
            element.flags &= ~PhysicsElement::CREATED;
        }
    }
    // Only a name can be missing: with a null elementName a model without elements still succeeds.
    if (elementName && !found)
        return Log::error("Can't find physics element [%s] in model [%s]", elementName, displayName());
    return true;
}

// Drops the pointers without releasing anything. The lists keep their size, so the indices held in
// user words still fit when restored objects are linked again.
void PhysicsModel::forgetSdk()
{
    for (PhysicsElement& element : elements_) {
        element.actor = nullptr;
        element.controller = nullptr;
    }
    for (phys::Joint*& joint : joints_)
        joint = nullptr;
}

} // namespace qm
