/*
 * Runs one layer of an effect for one particle object, from simulation to drawing. reset and
 * update drive the simulation, updateBounds gives the box that testVisibility checks against the
 * view, and testVisibility marks each record as drawn or not. draw then turns the marked records
 * into quads and hands them to the host with the layer's material. initMaterial has to come before
 * the first draw, since it sets up the material and decides whether the object's source texture
 * replaces the diffuse one.
 */
#include "scene/particle/ParticleLayer.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/time/FrameTimeStep.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "core/volume/Overlap.h"
#include "scene/Scene.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleHost.h"
#include "scene/particle/ParticleQuad.h"
#include "scene/particle/ParticleStateIO.h"

#include <cstddef>
#include <cstring>

namespace qm {

namespace {

constexpr const char* kSourceTexture = "$source$";

bool isSourceTexture(const MaterialDesc& desc)
{
    return std::strcmp(desc.handles[MaterialDesc::Diffuse].name(), kSourceTexture) == 0;
}

// The layer's own settings over what the material's initialisation chose.
void initLayerMaterial(Material& material, const ParticleLayerData& d, const MaterialDesc& desc)
{
    // Has to come first, as the settings below overwrite what it chose. The description is passed
    // apart from the layer data because allocateMaterial passes a changed copy.
    material.init(desc);
    std::array<float, 4>& parameters = material.color(Material::Ambient);
    parameters = d.materialParameters;
    material.setEnvMap(int32_t(d.stateWord));
    material.setBlendMode(int32_t(d.blendMode));
    material.setDepthFunction(int32_t(d.thirdStateWord));
}

} // namespace

// Kinds 6 to 10 are batched as 0 and 11 as 2, so 8 gives 0; other values pass through unchanged.
int32_t batchQuadKind(int32_t quadKind)
{
    if (quadKind >= 6 && quadKind <= 10)
        return 0;
    if (quadKind == 11)
        return 2;
    return quadKind;
}

ParticleLayer::ParticleLayer(Particle& owner, int32_t layerIndex) : index(layerIndex), owner_(owner)
{
    // An index beyond the effect's layers leaves the layer without a simulation: data() is then
    // null, update does nothing and draw returns early.
    if (KzParticleData* effect = owner_.effect(); effect && size_t(index) < effect->layers.size())
        simulation_ = std::make_unique<ParticleSimulation>(*effect, index);
    material.reset();
    reset(owner_.currentTime());
    // The resets change only their own bits, so this one survives them.
    if (owner_.standalone())
        flags |= kStandalone;
}

const ParticleLayerData* ParticleLayer::data() const
{
    // Looked up on each call and not kept, so the answer turns null when the effect has no data or
    // too few layers.
    const KzParticleData* effect = owner_.effect();
    return effect && simulation_ && size_t(index) < effect->layers.size() ? &effect->layers[size_t(index)] : nullptr;
}

const char* ParticleLayer::name() const
{
    const ParticleLayerData* d = data();
    return d ? d->emitter.name.c_str() : "invalid";
}

void ParticleLayer::clearFlagsForReset()
{
    // kVisible stays off until testVisibility sets it again, and ParticleContext::render skips the
    // layer until then.
    flags = (flags | kEnabled) & ~kVisible;
    reserved = {};
}

void ParticleLayer::reset(const FrameTimeStep& step)
{
    clearFlagsForReset();
    const KzParticleData* effect = owner_.effect();
    if (!simulation_ || !effect)
        return;
    simulation_->restart(owner_.ownerState(), true);
    flags = effect->worldSpace == 0 ? flags | kFollowsEmitter : flags & ~kFollowsEmitter;
    if (effect->mode == KzParticleData::SingleBillboard) {
        flags &= ~kFollowsEmitter;
        // placeSingleBillboard moves an existing particle but makes none, so the one it needs is
        // added here.
        ParticleRecord& p = simulation_->particles().emplace_back();
        p.uWidth = p.vHeight = 1.0f;
        p.colour = {0.5f, 0.5f, 0.5f, 1.0f};
        p.orientation = {0.0f, 1.0f, 0.0f};
        p.width = owner_.size().x;
        p.height = owner_.size().y;
    }
    // Places a single billboard at once, without waiting for the next frame's update.
    update(step);
}

void ParticleLayer::restartEmitter()
{
    // Unlike reset, passes false to the simulation's restart, adds no billboard particle and runs
    // no update.
    clearFlagsForReset();
    if (simulation_)
        simulation_->restart(owner_.ownerState(), false);
}

// True also when there is nothing to do; false comes only from a single billboard without a scene
// or camera.
bool ParticleLayer::update(const FrameTimeStep& step)
{
    const KzParticleData* effect = owner_.effect();
    if (!(flags & kEnabled) || !simulation_ || !effect)
        return true;
    if (effect->mode == KzParticleData::SingleBillboard)
        return placeSingleBillboard();
    if (effect->mode != KzParticleData::Emitters)
        return true;
    ParticleOwnerState& state = owner_.ownerState();
    const double seconds = step.game.step;
    // Pausing stops only the emitter here; particles already present go on to the motion step
    // below.
    if (simulation_->emitter().active && !state.paused)
        simulation_->updateEmitter(seconds, state);
    // The last argument carries the result of the latest visibility test, so hidden particles
    // still move.
    if (!simulation_->particles().empty() && seconds != 0.0)
        simulation_->updateMotion(seconds, state, (flags & (kEnabled | kVisible)) == (kEnabled | kVisible));
    return true;
}

// Mode 0: the one particle sits at the object, moved toward the camera by the offset.
bool ParticleLayer::placeSingleBillboard()
{
    Vector3 camera;
    if (!owner_.scene() || !owner_.host().cameraPosition(*owner_.scene(), camera))
        return false;
    std::vector<ParticleRecord>& list = simulation_->particles();
    if (list.empty())
        return true;
    ParticleRecord& p = list.front();
    Vector3 position = owner_.worldPose().translation;
    const float offset = data()->layout.billboardOffset;
    if (offset != 0.0f) {
        // Points away from the camera, so a negative offset brings the particle nearer: an object
        // 10 away with offset -2 is placed 8 away. At distance 0 there is no direction, and the
        // position is left alone to avoid dividing by zero.
        const Vector3 toObject = position - camera;
        const float distance = length(toObject);
        if (distance > 0.0f)
            position = position + toObject * (offset / distance);
    }
    p.worldPosition = p.worldCopy = position;
    p.width = owner_.size().x * owner_.scale().x;
    p.height = owner_.size().y * owner_.scale().y;
    return true;
}

bool ParticleLayer::testVisibility()
{
    // Cleared first so that each early return below leaves the layer undrawn.
    flags &= ~(kVisible | kTested);
    Scene* scene = owner_.scene();
    const bool standalone = (flags & kStandalone) != 0;
    if (!standalone) {
        if (!scene)
            return false;
        ParticleHost& host = owner_.host();
        // A screen camera tests the layer's box against the view; otherwise the precomputed
        // visibility decides, and an object with a negative index there is not hidden by it.
        const bool hidden = host.screenCamera()
                                ? !host.inView(*scene, bounds)
                                : owner_.pvsIndex() >= 0 && !scene->visibility().elementVisible(owner_.pvsIndex(), index);
        if (hidden)
            return false;
    }
    // Says that the layer got as far as the particle tests, even if no particle turns out visible.
    flags |= kTested;
    if (!simulation_)
        return false;
    bool any = false;
    bool every = true;
    if (standalone) {
        // Every one drawn.
        any = simulation_->markAllDrawn();
    } else {
        // Each particle's sphere: its world position, radius width + height.
        const auto mark = [&](auto inView) {
            for (ParticleRecord& p : simulation_->recordsToMark()) {
                const bool drawn = inView(p);
                // draw() reads this mark, so the loop visits every record and does not stop at the
                // first visible one.
                p.drawn = drawn ? 1 : 0;
                any = any || drawn;
                every = every && drawn;
            }
        };
        ParticleHost& host = owner_.host();
        if (const IntersectionFrustum* frustum = host.viewFrustum(*scene)) {
            // The frustum's own test of the sphere a translated pose gives, without the pose.
            mark([frustum](const ParticleRecord& p) { return sphereInFrustum(*frustum, p.worldCopy, p.width + p.height); });
        } else {
            mark([&host, scene](const ParticleRecord& p) {
                IntersectionSphere sphere;
                sphere.setCentreAndRadius(p.worldCopy, p.width + p.height);
                return host.inView(*scene, sphere);
            });
        }
        // With no records this passes true, while any stays false and the layer is not visible.
        simulation_->setAllDrawn(every);
    }
    if (any)
        flags |= kVisible;
    return any;
}

void ParticleLayer::updateBounds()
{
    Vector3 centre;
    // Without a simulation these half extents are used around the object's own position, so the
    // box is never empty.
    Vector3 half{0.3f, 0.3f, 0.3f};
    if (simulation_) {
        simulation_->bounds(owner_.ownerState(), centre, half);
    } else {
        centre = owner_.worldPose().translation;
    }
    Pose box;
    box.translation = centre;
    bounds.setMatrixAndExtents(box, half);
}

bool ParticleLayer::initMaterial()
{
    const ParticleLayerData* d = data();
    if (!d)
        return false;
    // Old textures go before the new settings arrive; the new ones are not loaded here but by
    // allocateMaterial at the first draw.
    material.releaseTextures(true);
    initLayerMaterial(material, *d, d->material);
    flags = isSourceTexture(d->material) ? flags | kSourceTexture : flags & ~kSourceTexture;
    return true;
}

bool ParticleLayer::allocateMaterial()
{
    // A source texture name set later has no effect while the material remains allocated.
    if (material.allocated())
        return true;
    const ParticleLayerData* d = data();
    if (!d)
        return false;
    if (flags & kSourceTexture) {
        const std::string& source = owner_.sourceTexture();
        // No name yet is not an error: true is returned with nothing allocated, which is why
        // draw() checks allocated() again.
        if (source.empty())
            return true;
        // A copy, because the description belongs to the effect and is shared with other objects
        // showing it.
        MaterialDesc desc = d->material;
        TextureHandle& diffuse = desc.handles[MaterialDesc::Diffuse];
        // Longer names are cut: one of 200 characters keeps its first 127.
        diffuse.init(source.substr(0, 127).c_str(), diffuse.type(), diffuse.addressU(), diffuse.addressV(),
                     diffuse.flag());
        initLayerMaterial(material, *d, desc);
    }
    return material.allocate();
}

void ParticleLayer::releaseMaterial(bool force)
{
    material.releaseTextures(force);
}

void ParticleLayer::draw()
{
    const ParticleLayerData* d = data();
    if (!(flags & kEnabled) || !d || particleCount() == 0)
        return;
    if (!allocateMaterial() || !material.allocated())
        return;
    // The quads the last motion step wrote when every particle is drawn and they were not
    // drawn yet; else the drawn records' quads written in place (the array only grows, to
    // the records' capacity: it grows no more once they have theirs, whichever are drawn).
    std::span<ParticleQuadElement> quads = simulation_->takePlacedQuads();
    if (quads.empty()) {
        const std::vector<ParticleRecord>& list = simulation_->records();
        if (quads_.size() < list.size())
            quads_.resize(list.capacity());
        // Advances only for drawn records, so the quads are packed: 5 records with 3 drawn give a
        // span of 3.
        ParticleQuadElement* q = quads_.data();
        for (const ParticleRecord& p : list)
            if (p.drawn)
                writeParticleQuad(*q++, p);
        quads = std::span(quads_.data(), size_t(q - quads_.data()));
    }
    // Nothing drawn means no call to the host, which would flush the batch twice for no quads.
    if (quads.empty())
        return;
    owner_.host().drawQuads(quads, material, batchQuadKind(d->layout.quadKind), (flags & kStandalone) != 0);
}

// Writes flags, bounds, simulation state, index and the reserved pair, in the order load() reads
// them. Returns the bytes written, or the negative result of the bounds or simulation step that
// failed.
int32_t ParticleLayer::save(DataStream& stream) const
{
    const int32_t start = stream.tell();
    StreamWriter head(stream);
    head.u32(flags);
    if (!head.ok())
        return head.result();
    if (const int32_t r = bounds.write(stream); r < 0)
        return r;
    if (simulation_) {
        if (const int32_t r = simulation_->saveState(stream); r < 0)
            return r;
    } else {
        // Without a simulation, a default emitter state and a zero word take the place of what
        // saveState writes.
        StreamWriter empty(stream);
        writeEmitterState(empty, ParticleEmitterState{});
        empty.u32(0);
        if (!empty.ok())
            return empty.result();
    }
    StreamWriter tail(stream);
    tail.u32(uint32_t(index)).u64(reserved[0]).u64(reserved[1]);
    if (!tail.ok())
        return tail.result();
    return stream.tell() - start;
}

int32_t ParticleLayer::load(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader head(stream);
    const uint32_t readFlags = head.u32();
    if (head.failed())
        return -1;
    if (bounds.read(stream) < 0)
        return -1;
    ParticleSimulation* sim = simulation_.get();
    // There is nothing to read the emitter and particles into, so the load is refused.
    if (!sim)
        return -1;
    if (sim->loadState(stream, owner_.ownerState()) < 0)
        return -1;
    StreamReader tail(stream);
    const uint32_t storedIndex = tail.u32();
    const uint64_t r0 = tail.u64();
    const uint64_t r1 = tail.u64();
    if (tail.failed())
        return -1;
    // The index must name this layer of the effect: a stored one of another layer is refused.
    if (int32_t(storedIndex) != index)
        return -1;
    // Taken over only after all reads succeeded and the index matched, so a refused load keeps the
    // old flags and reserved values.
    flags = readFlags;
    reserved = {r0, r1};
    return stream.tell() - start;
}

} // namespace qm
