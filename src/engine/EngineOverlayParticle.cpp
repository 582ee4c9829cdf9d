/*
 * Wraps one particle object so that an overlay item can show, move, update and draw it. The
 * wrapper owns the particle from creation to destruction. Emitter points set by the item are kept
 * here and copied into the particle at each update.
 */
#include "engine/EngineOverlayParticle.h"

#include "core/math/Pose.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleDataManager.h"

namespace qm {

std::unique_ptr<OverlayParticle> EngineOverlayParticle::create(ParticleDataManager& effects, ParticleHost& host,
                                                               const std::string& effect, const std::string& label)
{
    // Null when no particle could be made; callers must check for it.
    Particle* particle = Particle::createStandalone(false, effects.findOrCreate(effect.c_str()), host, label.c_str());
    if (!particle)
        return nullptr;
    particle->initialize(Pose{}, false);
    // Plain new, because the constructor is private and std::make_unique could not reach it.
    return std::unique_ptr<OverlayParticle>(new EngineOverlayParticle(*particle, effect));
}

EngineOverlayParticle::EngineOverlayParticle(Particle& particle, std::string resource)
    : particle_(particle), resource_(std::move(resource))
{
}

EngineOverlayParticle::~EngineOverlayParticle()
{
    // A particle still pushed must be popped before it is deleted.
    if (particle_.flags() & Particle::kPushed)
        particle_.pop(true);
    // Held by reference but owned: create gave this object the only responsibility for it.
    delete &particle_;
}

// A new particle is visible but not yet pushed: showing it pushes it.
bool EngineOverlayParticle::shown() const
{
    return particle_.live();
}

void EngineOverlayParticle::show()
{
    // A hidden particle is made visible through setVisible. One that is visible but not pushed, as
    // after create, is pushed directly. One that is both is left alone, so repeated calls are
    // harmless.
    if (!particle_.isVisible())
        particle_.setVisible(true, true);
    else if (!(particle_.flags() & Particle::kPushed))
        particle_.push();
}

bool EngineOverlayParticle::paused() const
{
    return (particle_.flags() & Particle::kPaused) != 0;
}

void EngineOverlayParticle::setPaused(bool paused)
{
    particle_.setPaused(paused, true);
}

void EngineOverlayParticle::restartEmitters()
{
    // Restarts at the particle's own current time, not at zero.
    particle_.restartEmitters(particle_.currentTime());
}

void EngineOverlayParticle::reset(const FrameTimeStep& frame)
{
    particle_.resetLayers(frame);
}

bool EngineOverlayParticle::ready() const
{
    return particle_.live() && particle_.effect() != nullptr;
}

void EngineOverlayParticle::setEmissionPower(float power)
{
    particle_.setPointDensity(power);
}

// The mask's emitter points this step, then the layers move.
void EngineOverlayParticle::update(const FrameTimeStep& frame)
{
    // Built anew on each call, because setEmissionPoints takes the vector by move while points_
    // must stay for the item to edit.
    std::vector<Vector3> points;
    points.reserve(points_.size());
    for (const Point& p : points_)
        points.push_back({p.x, p.y, p.z});
    particle_.setEmissionPoints(std::move(points));
    // Runs after the points are set, so this step already emits from them; the late update follows
    // on the same frame.
    particle_.subStepUpdate(frame, 0);
    particle_.subStepLateUpdate(frame, 0);
}

void EngineOverlayParticle::moveTo(float x, float y, float z)
{
    // Starts from the current pose so that only the position changes and the rest of it is kept.
    Pose pose = particle_.worldPose();
    pose.translation = {x, y, z};
    particle_.setWorldPose(pose);
}

void EngineOverlayParticle::updateSecondPhase(const FrameTimeStep& frame)
{
    particle_.frameUpdate(frame, 0);
}

void EngineOverlayParticle::renderToOverlay(const FrameTimeStep&)
{
    particle_.renderToOverlay();
}

} // namespace qm
