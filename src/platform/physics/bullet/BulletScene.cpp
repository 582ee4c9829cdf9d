#include "platform/physics/bullet/BulletScene.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/TriggerReport.h"
#include "platform/physics/bullet/BulletActor.h"
#include "platform/physics/bullet/BulletController.h"
#include "platform/physics/bullet/BulletConvert.h"
#include "platform/physics/bullet/BulletJoint.h"
#include "platform/physics/bullet/BulletSdk.h"
#include "platform/physics/bullet/CapsuleTriangle.h"
#include "platform/physics/bullet/BulletShape.h"
#include "platform/physics/bullet/GroupFilter.h"
#include "platform/physics/bullet/MaterialCombine.h"
#include "platform/physics/bullet/Owned.h"

namespace qm::phys::bullet {

namespace {

// Steps closer than this to a whole number count as whole: n × step in single precision.
constexpr double kStepTolerance = 1e-4;

// Filters every pair again before its contacts are computed: groups, flags or the group
// table changed after the broadphase made the pair, and the change applies at the next step.
// The scene puts it in place of Bullet's own while a change is being applied.
void filteredNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    BulletActor* actor = BulletActor::of(pair.m_pProxy0);
    BulletScene* scene = actor ? &actor->bulletScene() : nullptr;
    if (scene && scene->refusesPair(pair)) {
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace

BulletScene::BulletScene(BulletSdk& sdk, const SceneDesc& desc) : sdk_(sdk), desc_(desc)
{
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    useCapsuleTriangleContacts(*dispatcher_);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    filter_ = makeGroupFilter(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Boxes meet triangles by separating axes and clipping: a box landing flat on a large
    // triangle gets its four corners at once, not one point a step that tips it over.
    world_->getDispatchInfo().m_enableSatConvex = true;
    // A swept body stops at a surface however little of its step goes into it: the sweep is
    // for bodies thinner than Bullet's default tolerance of 4 cm.
    world_->getDispatchInfo().m_allowedCcdPenetration = 0.0f;
    world_->setGravity(toBt(desc_.gravity));
    std::fill(std::begin(groupCollision_), std::end(groupCollision_), 0xffffffffu);
    MaterialDesc fallback;
    fallback.dynamicFriction = 0.5f;
    fallback.staticFriction = 0.5f;
    materials_[0] = fallback;
    installMaterialCombiners();
}

BulletScene::~BulletScene()
{
    simulating_ = false; // the releases below must not be refused
    triggerPairs_.clear(); // a scene going away tells no trigger of what leaves
    controllers_.clear();
    while (!joints_.empty())
        releaseJoint(*joints_.back());
    while (!actors_.empty())
        releaseActor(*actors_.back());
    world_.reset();
}

Sdk& BulletScene::sdk() { return sdk_; }

void BulletScene::reportError(std::int32_t code, const char* message) { sdk_.report(code, message); }

bool BulletScene::refuseWhileSimulating(const char* what)
{
    if (!simulating_)
        return false;
    reportError(ErrInvalidOperation, what);
    return true;
}

void BulletScene::setGravity(Vec3 gravity)
{
    desc_.gravity = gravity;
    world_->setGravity(toBt(gravity));
}

void BulletScene::setTiming(float maxTimestep, std::uint32_t maxIter, TimeStepMethod method)
{
    desc_.maxTimestep = maxTimestep;
    desc_.maxIter = maxIter;
    desc_.timeStepMethod = method;
}

void BulletScene::setGroupCollisionFlag(std::uint16_t a, std::uint16_t b, bool collide)
{
    if (a >= kGroupCount || b >= kGroupCount)
        return;
    auto set = [&](std::uint16_t row, std::uint16_t col) {
        groupCollision_[row] = collide ? (groupCollision_[row] | (1u << col)) : (groupCollision_[row] & ~(1u << col));
    };
    set(a, b);
    set(b, a);
    filterChanged();
}

void BulletScene::setActorGroupPairFlags(std::uint16_t a, std::uint16_t b, std::uint32_t flags)
{
    if (a >= kGroupCount || b >= kGroupCount)
        return;
    pairFlags_[a][b] = flags;
    pairFlags_[b][a] = flags;
}

void BulletScene::setFilterOps(FilterOp op0, FilterOp op1, FilterOp op2)
{
    ops_[0] = op0;
    ops_[1] = op1;
    ops_[2] = op2;
    filterChanged();
}

void BulletScene::filterOps(FilterOp out[3]) const { std::copy(ops_, ops_ + 3, out); }

void BulletScene::filterChanged()
{
    dispatcher_->setNearCallback(&filteredNearCallback);
}

bool BulletScene::refusesPair(btBroadphasePair& pair)
{
    filterWalked_ = true;
    if (filter_->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1))
        return false;
    refused_ = true;
    return true;
}

bool BulletScene::queryAccepts(const BulletShape& shape, ShapesType types, std::uint32_t groups)
{
    bool dynamic = shape.owner().isDynamic();
    std::uint32_t wanted = dynamic ? std::uint32_t(ShapesType::Dynamic) : std::uint32_t(ShapesType::Static);
    return (std::uint32_t(types) & wanted) && shape.group() < kGroupCount && ((groups >> shape.group()) & 1u);
}

Actor* BulletScene::createActor(const ActorDesc& desc)
{
    if (refuseWhileSimulating("createActor: the scene is simulating"))
        return nullptr;
    if (!desc.isValid()) {
        reportError(ErrInvalidParameter, "createActor: invalid actor descriptor");
        return nullptr;
    }
    actors_.push_back(std::make_unique<BulletActor>(*this, desc));
    world_->addRigidBody(actors_.back()->body());
    return actors_.back().get();
}

void BulletScene::forgetActor(const BulletActor& actor)
{
    // A body released inside a trigger leaves it; a released trigger just forgets.
    std::vector<ShapePair> left;
    for (const ShapePair& p : triggerPairs_)
        if (&p.second->owner() == &actor && &p.first->owner() != &actor)
            left.push_back(p);
    std::erase_if(triggerPairs_, [&](const ShapePair& p) { return &p.first->owner() == &actor || &p.second->owner() == &actor; });
    for (const ShapePair& p : left)
        if (desc_.triggerReport && (p.first->flags() & TriggerLeave))
            desc_.triggerReport->onTrigger(*p.first, *p.second, TriggerLeave);
    std::erase_if(touching_, [&](const ActorPair& p) { return p.first == &actor || p.second == &actor; });
    for (const auto& joint : joints_)
        joint->detachActor(actor);
}

void BulletScene::releaseActor(Actor& actor)
{
    if (refuseWhileSimulating("releaseActor: the scene is simulating"))
        return;
    auto owned = takeOut(actors_, &actor);
    if (!owned)
        return;
    forgetActor(*owned);
    world_->removeRigidBody(owned->body());
}

std::vector<Actor*> BulletScene::actors() { return pointers<Actor>(actors_); }

void BulletScene::placeActor(Actor& actor, std::size_t index)
{
    auto it = std::find_if(actors_.begin(), actors_.end(), [&](const auto& a) { return a.get() == &actor; });
    if (it == actors_.end())
        return;
    std::unique_ptr<BulletActor> owned = std::move(*it);
    actors_.erase(it);
    actors_.insert(actors_.begin() + std::ptrdiff_t(std::min(index, actors_.size())), std::move(owned));
}

Joint* BulletScene::createJoint(const JointDesc& desc)
{
    if (refuseWhileSimulating("createJoint: the scene is simulating"))
        return nullptr;
    if (!desc.isValid()) {
        reportError(ErrInvalidParameter, "createJoint: invalid joint descriptor");
        return nullptr;
    }
    auto joint = BulletJoint::create(*this, desc);
    if (!joint) {
        reportError(ErrInvalidParameter, "createJoint: unknown joint type");
        return nullptr;
    }
    joints_.push_back(std::move(joint));
    return joints_.back().get();
}

void BulletScene::releaseJoint(Joint& joint)
{
    if (refuseWhileSimulating("releaseJoint: the scene is simulating"))
        return;
    auto owned = takeOut(joints_, &joint);
    if (owned)
        owned->removeFromWorld();
}

std::vector<Joint*> BulletScene::joints() { return pointers<Joint>(joints_); }

std::uint16_t BulletScene::createMaterial(const MaterialDesc& desc)
{
    if (!desc.isValid())
        return 0;
    for (std::uint32_t i = 1; i <= 0xffff; ++i)
        if (!materials_.count(std::uint16_t(i))) {
            materials_[std::uint16_t(i)] = desc;
            materialsChanged();
            return std::uint16_t(i);
        }
    return 0;
}

bool BulletScene::setMaterial(std::uint16_t index, const MaterialDesc& desc)
{
    if (!desc.isValid())
        return false;
    materials_[index] = desc;
    materialsChanged();
    return true;
}

bool BulletScene::material(std::uint16_t index, MaterialDesc& out) const
{
    auto it = materials_.find(index);
    if (it == materials_.end())
        return false;
    out = it->second;
    return true;
}

bool BulletScene::releaseMaterial(std::uint16_t index)
{
    // The default material stays.
    if (index == 0 || materials_.erase(index) == 0)
        return false;
    materialsChanged();
    return true;
}

void BulletScene::materialsChanged()
{
    for (const auto& actor : actors_)
        actor->materialChanged();
}

const MaterialDesc& BulletScene::materialOrDefault(std::uint16_t index) const
{
    auto it = materials_.find(index);
    return it == materials_.end() ? materials_.at(0) : it->second;
}

void BulletScene::refreshBody(BulletActor& actor)
{
    if (actor.body()->getBroadphaseHandle())
        world_->updateSingleAabb(actor.body());
}

Controller* BulletScene::createController(const ControllerDesc& desc)
{
    if (refuseWhileSimulating("createController: the scene is simulating"))
        return nullptr;
    if (!desc.isValid()) {
        reportError(ErrInvalidParameter, "createController: invalid controller descriptor");
        return nullptr;
    }
    auto controller = std::make_unique<BulletController>(*this, desc);
    if (!controller->hasActor())
        return nullptr; // createActor has reported why
    controllers_.push_back(std::move(controller));
    return controllers_.back().get();
}

void BulletScene::releaseController(Controller& controller)
{
    // Refused whole: releasing the controller but keeping its actor would orphan the actor.
    if (refuseWhileSimulating("releaseController: the scene is simulating"))
        return;
    auto owned = takeOut(controllers_, &controller);
    if (owned)
        releaseActor(owned->actor());
}

void BulletScene::simulate(float elapsed)
{
    if (simulating_ || !(elapsed >= 0))
        return;
    accumulator_ += elapsed;
    simulating_ = true;
}

std::uint32_t BulletScene::stepsToTake()
{
    double step = desc_.maxTimestep;
    // Compared as a double: a count past the iteration limit may not fit 32 bits.
    double whole = std::floor(accumulator_ / step + kStepTolerance);
    if (!(whole <= double(desc_.maxIter))) {
        accumulator_ = 0.0; // what the iteration limit cannot take is dropped
        return desc_.maxIter;
    }
    accumulator_ -= whole * step;
    if (accumulator_ < kStepTolerance * step)
        accumulator_ = 0.0; // the rounding of n × step in single precision must not add up
    return std::uint32_t(whole);
}

void BulletScene::step(float dt)
{
    noteSweptBodies();
    world_->stepSimulation(dt, 0, dt);
    stopSweptBodies();
    // Once every pair passed the filter as it is now, each later pair is one the broadphase's
    // filter let in: Bullet's own callback does. A refused pair, which may pass again, keeps
    // the filtering one.
    if (filterWalked_ && !refused_)
        dispatcher_->setNearCallback(&btCollisionDispatcher::defaultNearCallback);
    filterWalked_ = refused_ = false;
}

bool BulletScene::fetchResults(bool, std::uint32_t* errorState)
{
    if (errorState)
        *errorState = 0;
    if (!simulating_)
        return false;
    if (desc_.timeStepMethod == TimeStepMethod::Fixed) {
        for (std::uint32_t n = stepsToTake(); n > 0; --n)
            step(desc_.maxTimestep);
    } else if (accumulator_ > 0) {
        step(float(accumulator_));
        accumulator_ = 0.0;
    }
    // Reports arrive while the scene still counts as simulating, as with the original SDK.
    reportContacts();
    reportTriggers();
    simulating_ = false;
    return true;
}

} // namespace qm::phys::bullet
