#include "scene/particle/ParticleContext.h"

#include "render/RenderList.h"
#include "render/RenderListEntry.h"
#include "scene/particle/Particle.h"
#include "scene/particle/ParticleHost.h"
#include "script/ScriptReleaseQueue.h"

#include <algorithm>

namespace qm {

namespace {

// The listed objects, copied for a walk: an object may pop itself out of the list on the way,
// and the last one the context with it. The copy's storage is kept for this thread's next
// walk, so that a frame's walks allocate nothing; a walk inside another takes its own.
class ListedCopy {
public:
    explicit ListedCopy(const std::vector<Particle*>& objects) : copy_(std::move(spare_))
    {
        copy_.assign(objects.begin(), objects.end());
    }
    ~ListedCopy() { spare_ = std::move(copy_); }
    ListedCopy(const ListedCopy&) = delete;
    ListedCopy& operator=(const ListedCopy&) = delete;

    auto begin() const { return copy_.begin(); }
    auto end() const { return copy_.end(); }

private:
    static thread_local std::vector<Particle*> spare_;
    std::vector<Particle*> copy_;
};

thread_local std::vector<Particle*> ListedCopy::spare_;

} // namespace

bool Particle::registerInstance()
{
    return ParticleContext::add(*this);
}

void Particle::unregisterInstance()
{
    ParticleContext::remove(*this);
}

bool ParticleContext::add(Particle& particle)
{
    if (!particle.record().pushReference(particle))
        return false;
    if (KzParticleData* data = particle.effect()) {
        if (!data->renderEntry) {
            data->renderEntry = std::make_unique<RenderListEntry>(std::make_unique<ParticleContext>());
            if (RenderList* list = particle.host().renderList())
                list->add(*data->renderEntry);
        }
        auto* context = static_cast<ParticleContext*>(data->renderEntry->context());
        if (std::find(context->objects.begin(), context->objects.end(), &particle) == context->objects.end())
            context->objects.push_back(&particle);
    }
    particle.setFlags(particle.flags() | Particle::kPushed);
    return true;
}

void ParticleContext::remove(Particle& particle)
{
    particle.record().popReference(particle);
    particle.setFlags(particle.flags() & ~Particle::kPushed);
    KzParticleData* data = particle.effect();
    if (!data || !data->renderEntry)
        return;
    auto* context = static_cast<ParticleContext*>(data->renderEntry->context());
    std::erase(context->objects, &particle);
    if (context->objects.empty()) {
        // Out of the render list at once; the entry and this context are freed when no walk
        // runs (the list's own walk may be asking this context whether it is active).
        data->renderEntry->unlink();
        ScriptReleaseQueue::release(std::move(data->renderEntry));
    }
}

bool ParticleContext::isActive()
{
    bool any = false;
    // An object that fails its detail test pops itself out of the list.
    for (Particle* particle : ListedCopy(objects))
        if (!particle->standalone())
            any = particle->updateVisibility() || any;
    return any;
}

int32_t ParticleContext::render(int32_t pass, int32_t level, int32_t mode)
{
    if (pass != 1)
        return -1;
    if (objects.empty() || mode != 0)
        return 0;
    const KzParticleData* data = objects.front()->effect();
    if (!data || data->layers.empty())
        return 0;
    int32_t next = 0;
    for (size_t i = 0; i < data->layers.size(); ++i)
        for (Particle* particle : objects) {
            if (particle->standalone() || !(particle->flags() & Particle::kShown) ||
                i >= particle->layers().size())
                continue;
            ParticleLayer& layer = *particle->layers()[i];
            const uint32_t wanted = ParticleLayer::kEnabled | ParticleLayer::kVisible;
            if ((layer.flags & wanted) != wanted)
                continue;
            const int32_t key = particle->renderKey() + data->renderOrder;
            if (key > level)
                next = next == 0 ? key : std::min(next, key);
            else if (key == level)
                layer.draw();
        }
    return next;
}

bool ParticleContext::update(const FrameTimeStep& frame)
{
    bool result = true;
    for (Particle* particle : ListedCopy(objects))
        result = particle->subStepLateUpdate(frame, 0) && result;
    return result;
}

} // namespace qm
