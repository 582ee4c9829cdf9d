/*
 * Runs one placed instance of a particle effect, in a scene or standalone in an overlay. A create
 * call loads the effect, then initialize builds a runtime layer for each effect layer and
 * registers a scene particle for visibility. After that, updateVisibility decides whether the
 * particle is in view and shown, subStepLateUpdate follows the link and steps the layers, and
 * frameUpdate brings bounds and area up to date. These steps pass work to each other through bits
 * in flags_, so the order in which bits are set and cleared matters.
 */
#include "scene/particle/Particle.h"

#include "core/log/Log.h"
#include "core/stream/RecordNames.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/particle/ParticleContext.h"
#include "scene/particle/ParticleHost.h"

#include <cmath>

namespace qm {

namespace {

// An entry marked unavailable counts as missing only when its header was not loaded either.
bool fileMissing(const ResourceEntryBase& entry)
{
    return entry.has(ResourceEntryBase::UNAVAILABLE) && !entry.has(ResourceEntryBase::HEADER_LOADED);
}

// Loads the effect's header (the whole effect) when it has not been tried yet.
void loadEffect(Particle::Record& record)
{
    ResourceEntry<KzParticleData>& entry = record.entry();
    if (!entry.data() && !entry.has(ResourceEntryBase::UNAVAILABLE) && !entry.has(ResourceEntryBase::HEADER_LOADED))
        entry.loadHeader(nullptr);
}

// Each axis is tested alone: a move of 0.09 on all three axes is not far, though its length is
// about 0.16.
bool movedFar(const Vector3& a, const Vector3& b)
{
    return std::fabs(a.x - b.x) > 0.1f || std::fabs(a.y - b.y) > 0.1f || std::fabs(a.z - b.z) > 0.1f;
}

} // namespace

// Returns null when the effect's file is missing. The new object has no layers until initialize is
// called.
Particle* Particle::createStandalone(bool noName, Record& record, ParticleHost& host, const char* name)
{
    loadEffect(record);
    if (fileMissing(record.entry()))
        return nullptr;
    // No repository slot: the overlay owns and draws the object itself.
    ObjectRepository::current().setForcedId(-1);
    auto* particle = new Particle(record, host, nullptr, noName ? nullptr : name, true);
    // Put back right after construction, so that the forced id applies to this object only.
    ObjectRepository::current().setForcedId(0);
    return particle;
}

Particle* Particle::createInScene(bool noName, Record& record, ParticleHost& host, Scene* scene, const char* name)
{
    loadEffect(record);
    if (fileMissing(record.entry()))
        return nullptr;
    auto* particle = new Particle(record, host, scene, noName ? nullptr : name, false);
    if (!scene)
        GameObject::error(particle, "Memory broken in GameObject index access");
    return particle;
}

Particle::Particle(Record& record, ParticleHost& host, Scene* scene, const char* name, bool standalone)
    : ScriptHeldObject(record.name()), record_(record), host_(host), scene_(scene)
{
    instanceName_ = recordName(name ? name : "");
    if (standalone)
        flags_ |= kStandalone;
    // The pose and size start at neutral values. No layers exist yet, so the layer loop in setSize
    // has nothing to do.
    setWorldPose(Pose{});
    setSize({1.0f, 1.0f, 1.0f});
}

Particle::~Particle()
{
    release();
    releaseScriptHandle();
}

int32_t Particle::parentSceneId() const
{
    return scene_ ? scene_->id() : -1;
}

FrameTimeStep Particle::currentTime(double override) const
{
    FrameTimeStep step;
    host_.captureTime(step, override);
    return step;
}

// Layer i here stands for layer i of the effect, so the two lists must keep the same length; push
// tests this. An effect without data gives no layers.
void Particle::buildLayers()
{
    layers_.clear();
    const KzParticleData* data = effect();
    const size_t count = data ? data->layers.size() : 0;
    for (size_t i = 0; i < count; ++i)
        layers_.push_back(std::make_unique<ParticleLayer>(*this, int32_t(i)));
}

// With keepLayers only the live count, the visibility index and the pose are set. The layers, the
// registration and the flags stay as they are.
bool Particle::initialize(const Pose& pose, bool keepLayers)
{
    owner_.liveCount = 0;
    setPvsIndex(-1);
    setWorldPose(pose);
    if (keepLayers)
        return true;
    buildLayers();
    // The bounds are worked out before the registration, because pvsElementBounds hands them out
    // for each layer.
    for (auto& layer : layers_)
        layer->updateBounds();
    if (scene_ && !standalone()) {
        scene_->visibility().registerObject(*this);
        // The index was set to -1 above, so a value still below zero means that the registration
        // gave none.
        if (pvsIndex() < 0)
            Log::error("Particle [%s] is not registered in PVS system", instanceName_.c_str());
    }
    flags_ |= kPoseChanged | kAreaUpdate | kRefresh | kBoundsStale;
    resetLayers(currentTime());
    return true;
}

// The order matters: the pop and the unregistering come while the layers still exist, since pop
// walks them and pvsElementBounds reads them. The layers go last, after their materials.
void Particle::release()
{
    if (flags_ & kPushed)
        pop(false);
    if (scene_ && pvsIndex() >= 0)
        scene_->visibility().unregisterObject(*this);
    for (auto& layer : layers_)
        layer->releaseMaterial(true);
    layers_.clear();
    owner_.liveCount = 0;
}

bool Particle::push()
{
    if (flags_ & kPushed)
        return Log::error("Can't push particle [%s] twice", instanceName_.c_str());
    if (!registerInstance())
        return false;
    const KzParticleData* data = effect();
    if (data && data->layers.size() != layers_.size())
        return Log::error("Can't push particle [%s]: particle layers is changed from [%i] to [%i]",
                          instanceName_.c_str(), int32_t(layers_.size()), int32_t(data->layers.size()));
    bool result = true;
    // A layer that fails does not end the loop, so the remaining layers are still tried and each
    // failure is logged with its index.
    for (size_t i = 0; i < layers_.size(); ++i)
        if (!layers_[i]->initMaterial() || !layers_[i]->allocateMaterial())
            result = Log::error("Can't push particle [%s] layer [%i]", instanceName_.c_str(), int32_t(i));
    return result;
}

// Refuses an object that is not pushed, so callers test kPushed first to avoid the error.
bool Particle::pop(bool force)
{
    if (!(flags_ & kPushed))
        return Log::error("Can't pop particle [%s]: push first", instanceName_.c_str());
    for (auto& layer : layers_)
        layer->releaseMaterial(force);
    unregisterInstance();
    return true;
}

bool Particle::setWorldPose(const Pose& pose)
{
    // Compared with the position remembered at the last far move, not with the previous pose, so
    // slow drift adds up. Steps of 0.04 along x from there raise the flags at the third one, at
    // 0.12. The pose itself is stored on every call.
    if (movedFar(pose.translation, rememberedPosition_)) {
        rememberedPosition_ = pose.translation;
        flags_ |= kPoseChanged | kAreaUpdate | kBoundsStale;
    }
    owner_.worldPose = pose;
    invertRigidPose(pose, inversePose_);
    return true;
}

bool Particle::setSize(const Vector3& size)
{
    const KzParticleData* data = effect();
    const float scale = data ? data->scale : 1.0f;
    // The effect's scale goes into owner_.scale only, while size_ keeps the size as given. A size
    // of 2 with an effect scale of 0.5 gives 1, and setting size_ again in resetLayers does not
    // scale it twice.
    owner_.scale = size * scale;
    size_ = size;
    // Only the SingleBillboard mode resets its layers on a size change; an effect in the Emitters
    // mode is left running.
    if (data && data->mode == KzParticleData::SingleBillboard) {
        const FrameTimeStep step = currentTime();
        for (auto& layer : layers_)
            layer->reset(step);
    }
    return setWorldPose(owner_.worldPose);
}

bool Particle::rename(const char* name)
{
    const std::string wanted = recordName(name ? name : "");
    // Tested before the scene search, which could otherwise find this very object and refuse its
    // own name.
    if (wanted == instanceName_)
        return true;
    if (scene_ && scene_->findParticle(wanted.c_str()))
        return Log::error("Particle with name [%s] already exist in this scene", instanceName_.c_str());
    instanceName_ = wanted;
    return true;
}

// Returns the current state when nothing changes, the result of push when showing, and false when
// hiding, so false is not a failure in itself.
bool Particle::setVisible(bool visible, bool quiet)
{
    if (((flags_ & kVisible) != 0) == visible)
        return visible;
    if (!quiet)
        Log::info("%s particle [%s] (%s)", visible ? "Show" : "Hide", instanceName_.c_str(), name());
    if (visible) {
        flags_ |= kVisible;
        return push();
    }
    flags_ &= ~kVisible;
    // The object can be visible without being pushed, for example after a failed push, and pop
    // would then log an error.
    if (flags_ & kPushed)
        pop(true);
    return false;
}

// Returns the resulting state, not success. owner_.paused is kept equal to the kPaused bit.
bool Particle::setPaused(bool paused, bool quiet)
{
    if (((flags_ & kPaused) != 0) == paused)
        return paused;
    if (!quiet)
        Log::info("%s particle [%s] (%s)", paused ? "Pause" : "Play", instanceName_.c_str(), name());
    flags_ = paused ? flags_ | kPaused : flags_ & ~kPaused;
    owner_.paused = paused;
    return paused;
}

void Particle::resetLayers(const FrameTimeStep& step)
{
    // Setting the stored size again picks up the effect's present scale before the layers start
    // over.
    setSize(size_);
    owner_.liveCount = 0;
    for (auto& layer : layers_)
        layer->reset(step);
    // Steps the layers at once instead of waiting for the next sub-step. This has no effect on
    // them unless the particle is live and in view.
    subStepLateUpdate(step, 2);
}

void Particle::restartEmitters(const FrameTimeStep& step)
{
    for (auto& layer : layers_)
        layer->restartEmitter();
    subStepLateUpdate(step, 2);
    // Raised after the update above, so an emission in that update does not count for this
    // restart; the sound waits for a later late update that emits.
    flags_ |= kRestart;
}

void Particle::reset()
{
    resetLayers(currentTime());
}

bool Particle::teleport(const char* waypoint, float distance)
{
    const char* wanted = waypoint ? waypoint : "";
    Pose pose;
    Vector3 extents;
    if (!scene_)
        Log::error("Can't search waypoints: Create scene first");
    if (!scene_ || !scene_->findWaypointOfKind(0, wanted, pose, extents))
        return Log::error("Required waypoint with name [%s] to execute TELEPORT for particle object [%s]", wanted,
                          instanceName_.c_str());
    // Moves along the first row of the waypoint's rotation. With that row at (1, 0, 0), a distance
    // of 5 adds 5 to x, and a negative distance goes the other way.
    pose.translation = pose.translation + pose.rotation.row[0] * distance;
    return setWorldPose(pose);
}

int32_t Particle::renderToOverlay()
{
    if (!live())
        return 0;
    for (auto& layer : layers_)
        layer->draw();
    return 0;
}

bool Particle::subStepUpdate(const FrameTimeStep&, uint32_t bits)
{
    // Only asks for a refresh, which frameUpdate carries out and clears. Bits of 2 or 3 ask for
    // one, while 1 does not.
    if (live() && (flags_ & kShown) && (bits & 2u))
        flags_ |= kRefresh;
    return true;
}

bool Particle::subStepLateUpdate(const FrameTimeStep& step, uint32_t)
{
    // The link is followed before the view test, so a particle out of view still moves with its
    // target and can come back into view.
    if (link().target() != 0)
        followLink();
    if ((flags_ & (kLive | kInView)) != (kLive | kInView))
        return true;
    // Cleared before the layers run, so that afterwards both tell of emissions in this step only.
    flags_ &= ~kEmitted;
    owner_.emitted = false;
    bool result = true;
    if (effect())
        for (auto& layer : layers_)
            result = layer->update(step) && result;
    if (owner_.emitted)
        flags_ |= kEmitted;
    // Both bits are needed: the sound plays once at the first emission after a restart, and
    // clearing kRestart keeps later emissions silent.
    if ((flags_ & (kRestart | kEmitted)) == (kRestart | kEmitted)) {
        flags_ &= ~kRestart;
        playSound();
    }
    return result;
}

bool Particle::frameUpdate(const FrameTimeStep&, uint32_t)
{
    // A standalone particle tests its own visibility here, before live() is asked, since the test
    // can hide the particle.
    if (standalone())
        updateVisibility();
    if (!live())
        return true;
    for (auto& layer : layers_)
        layer->updateBounds();
    if (flags_ & (kPoseChanged | kAreaUpdate | kRefresh)) {
        if (flags_ & kAreaUpdate)
            updateArea();
        // A pose change out of view is left pending with its flag up, and is taken up in the first
        // frame that finds the particle in view.
        if ((flags_ & (kPoseChanged | kInView)) == (kPoseChanged | kInView))
            applyPendingChanges();
        flags_ &= ~kRefresh;
    }
    return true;
}

bool Particle::followLink()
{
    Pose linked;
    if (link().target() == 0) {
        flags_ |= kPlaced;
        return true;
    }
    if (!link().evaluate(linked)) {
        // A link that cannot be evaluated leaves the pose as it was. Without kPlaced, playSound
        // stays silent until the link works again.
        flags_ &= ~kPlaced;
        return false;
    }
    flags_ |= kPlaced;
    return setWorldPose(linked);
}

void Particle::updateArea()
{
    // Returns with kAreaUpdate still up, so the update is tried again in later frames once the
    // object is registered.
    if (pvsIndex() < 0 || !scene_)
        return;
    // The bounds must be fresh before updateObject runs, as it places the object by its layers.
    if (flags_ & kBoundsStale) {
        for (auto& layer : layers_)
            layer->updateBounds();
        flags_ &= ~kBoundsStale;
    }
    scene_->visibility().updateObject(*this);
    flags_ &= ~kAreaUpdate;
}

bool Particle::updateVisibility()
{
    // Both bits are dropped first, so each early return below leaves the particle out of view and
    // not shown.
    flags_ &= ~(kInView | kShown);
    if (!live())
        return false;
    const KzParticleData* data = effect();
    if (data && data->minimumDetail > host_.graphicsDetail()) {
        Log::info("Disable particle [%s] (class [%s]): current graphics details too low", instanceName_.c_str(),
                  name());
        // Clears the visible bit itself, so the particle stays hidden when the detail is raised
        // later, until setVisible shows it again.
        flags_ &= ~kVisible;
        if (flags_ & kPushed)
            pop(true);
        return false;
    }
    if (scene_ && !standalone()) {
        Vector3 camera;
        if (!host_.cameraPosition(*scene_, camera))
            return false;
        if (host_.screenCamera()) {
            const float distance = length(camera - owner_.worldPose.translation);
            // Nearer particles get larger keys: distance 0 gives 100000000 and distance 25 gives
            // 99750000. Distances are told apart down to 0.0001.
            renderKey_ = int32_t(std::lround(100000000.0 - double(distance) * 10000.0));
            if (!host_.visibleOnScreen(*this))
                return false;
        } else {
            renderKey_ = 0;
        }
    }
    bool shown = false;
    bool tested = false;
    for (auto& layer : layers_) {
        // testVisibility comes first so that every layer is tested, even after one is shown.
        // kInView needs only a layer with kTested, so a particle can be stepped without being
        // shown.
        shown = layer->testVisibility() || shown;
        tested = tested || (layer->flags & ParticleLayer::kTested);
    }
    if (shown)
        flags_ |= kShown;
    if (tested)
        flags_ |= kInView;
    if (link().target() != 0) {
        const GameObject* target = resolveObjectHandle(link().target());
        // A linked model that is out of view hides the particle too, but kInView stays, so its
        // layers go on being stepped.
        if (target && target->kind() == GO_MODEL && !(static_cast<const Model*>(target)->flags() & Model::kInView))
            flags_ &= ~kShown;
    }
    return (flags_ & kShown) != 0;
}

void Particle::playSound()
{
    const KzParticleData* data = effect();
    if ((flags_ & (kPlaced | kInView)) != (kPlaced | kInView) || !data || data->sound.empty())
        return;
    // A standalone particle passes no position; one in a scene plays at its world position.
    if (standalone())
        host_.playSound(data->sound.c_str(), nullptr);
    else
        host_.playSound(data->sound.c_str(), &owner_.worldPose.translation);
}

const Intersection* Particle::pvsElementBounds(int32_t element) const
{
    // An element is a layer index. Negative values are caught before the cast, which would turn
    // them into huge ones. The pointer is good only until the layers are rebuilt or released.
    if (element < 0 || size_t(element) >= layers_.size())
        return nullptr;
    return &layers_[size_t(element)]->bounds;
}

} // namespace qm
