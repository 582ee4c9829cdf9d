#include "model/ModelWalkPrefetch.h"

#include "core/util/Prefetch.h"
#include "model/KzMeshStream.h"
#include "model/MeshInstance.h"
#include "model/Model.h"
#include "model/ModelElement.h"
#include "render/material/Material.h"

#include <algorithm>

namespace qm {

namespace {

constexpr size_t kLine = kCacheLine;
constexpr size_t kDrawnMaterialBytes = 4 * kLine;
// What the updates read of a skeleton that stands still (its flags and change counts) and of
// an element (its flags, materials, bone palette and its stamps).
constexpr size_t kSkeletonHeadBytes = 2 * kLine;
constexpr size_t kUpdatedElementBytes = 6 * kLine;
// What the visibility test reads of a model: its kind, link, flags and elements.
constexpr size_t kTestedModelBytes = 6 * kLine;
// The animation's own state, which each sub-step reads even when nothing plays.
constexpr size_t kAnimationStateBytes = 4 * kLine;
// The first bones of a skeleton that moves; the hardware streams the rest of a long array.
constexpr size_t kMovingBonesBytes = 64 * kLine;

template <class T>
void prefetchObject(const T* object)
{
    if (object)
        prefetchBytes(object, sizeof(T));
}

template <class T>
void prefetchArray(const std::vector<T>& items)
{
    if (!items.empty())
        prefetchBytes(items.data(), items.size() * sizeof(T));
}

// The first bytes of the element's materials: the visibility test reads their flags, which
// come first; a draw reads the state and the diffuse texture's handle that follow.
void prefetchMaterials(const ModelElement& e, size_t bytes)
{
    for (const std::unique_ptr<Material>& m : e.materials)
        prefetchBytes(m.get(), bytes);
}

} // namespace

void prefetchVisibilityWalk(std::span<Model* const> models, size_t at)
{
    const auto ahead = [&](size_t steps) { return at + steps < models.size() ? models[at + steps] : nullptr; };
    if (Model* m = ahead(8))
        prefetchBytes(m, kTestedModelBytes);
    if (Model* m = ahead(6))
        prefetchArray(m->elements());
    if (Model* m = ahead(4))
        for (const std::unique_ptr<ModelElement>& e : m->elements())
            prefetchObject(e.get());
    if (Model* m = ahead(2))
        for (const std::unique_ptr<ModelElement>& e : m->elements())
            prefetchArray(e->materials);
    if (Model* m = ahead(1))
        for (const std::unique_ptr<ModelElement>& e : m->elements())
            prefetchMaterials(*e, 1);
}

void prefetchDrawWalk(std::span<ModelElement* const> elements, size_t at)
{
    const auto ahead = [&](size_t steps) { return at + steps < elements.size() ? elements[at + steps] : nullptr; };
    prefetchObject(ahead(8));
    if (ModelElement* e = ahead(5)) {
        prefetchArray(e->materials);
        prefetchObject(e->instance);
    }
    if (ModelElement* e = ahead(3)) {
        prefetchMaterials(*e, kDrawnMaterialBytes);
        if (e->instance)
            prefetchArray(e->instance->streams);
    }
    // The instance's own streams and the device buffers they bind.
    if (ModelElement* e = ahead(2); e && e->instance)
        for (const std::unique_ptr<KzMeshStream>& stream : e->instance->streams)
            if (stream)
                prefetchLine(&stream->buffer);
    if (ModelElement* e = ahead(1); e && e->instance)
        for (const std::unique_ptr<KzMeshStream>& stream : e->instance->streams)
            if (stream && stream->buffer.buffer())
                prefetchLine(stream->buffer.buffer());
}

void Model::prefetchUpdate(UpdatePhase phase, int stage) const
{
    // The sub-steps drive the animation; the late one moves the skeleton and tests the
    // action zones; the frame update remakes the elements' palettes and chooses the lights.
    const bool animates = phase != UpdatePhase::Frame;
    const bool posesBones = phase != UpdatePhase::SubStep;
    if (stage == 0) {
        if (animates)
            prefetchLine(&animation_);
        if (posesBones)
            prefetchBytes(&skeleton_, kSkeletonHeadBytes);
        if (phase == UpdatePhase::SubStep)
            prefetchBytes(&step_, sizeof(step_));
        if (phase == UpdatePhase::SubStepLate)
            prefetchBytes(&actions_, sizeof(actions_));
        if (phase == UpdatePhase::Frame) {
            // What the light set's choice reads every frame.
            prefetchLine(&lightsetName_);
            prefetchLine(&referenceBone_);
            prefetchBytes(&property_.lightRules, sizeof(property_.lightRules));
            prefetchArray(elements_);
        }
        return;
    }
    if (animates && animation_)
        prefetchBytes(animation_.get(), kAnimationStateBytes);
    // A skeleton that moves has each bone posed by the late sub-step and read by the frame's.
    if (posesBones && !skeleton_.settled()) {
        prefetchArray(skeleton_.order());
        prefetchBytes(skeleton_.bones().data(),
                      std::min(skeleton_.bones().size() * sizeof(AnimationBone), kMovingBonesBytes));
    }
    if (phase == UpdatePhase::Frame)
        for (const std::unique_ptr<ModelElement>& e : elements_)
            prefetchBytes(e.get(), kUpdatedElementBytes);
}

} // namespace qm
