#include "model/ModelContext.h"

#include "model/KzModelData.h"
#include "model/Model.h"
#include "model/ModelElement.h"
#include "model/ModelWalkPrefetch.h"
#include "render/RenderList.h"
#include "render/RenderListEntry.h"
#include "render/pass/ElementPasses.h"

#include <algorithm>

namespace qm {

bool ModelContext::add(Model& model, RenderList* list)
{
    KzModelData* data = model.resource().entry().data();
    if (!data || !data->model)
        return false;
    KzModel& resource = *data->model;
    if (!resource.renderEntry) {
        resource.renderEntry = std::make_unique<RenderListEntry>(std::make_unique<ModelContext>());
        resource.gameContext = resource.renderEntry->context();
        if (list)
            list->add(*resource.renderEntry);
    }
    auto* context = static_cast<ModelContext*>(resource.gameContext);
    if (std::find(context->instances.begin(), context->instances.end(), &model) == context->instances.end())
        context->instances.push_back(&model);
    return true;
}

bool ModelContext::update(const FrameTimeStep& frame)
{
    constexpr uint32_t kPending = Model::kLightSetDirty | Model::kVisibilityDirty | Model::kLightsDirty |
                                  Model::kPhysicsPose | Model::kDrawn;
    bool ok = true;
    for (Model* model : instances) {
        const bool animating = model->animation() && model->animation()->wantsUpdate();
        if ((model->flags() & kPending) || animating)
            ok = model->subStepLateUpdate(frame, 0) && ok;
    }
    return ok;
}

void ModelContext::remove(Model& model)
{
    KzModelData* data = model.resource().entry().data();
    if (!data || !data->model || !data->model->renderEntry)
        return;
    KzModel& resource = *data->model;
    auto* context = static_cast<ModelContext*>(resource.gameContext);
    std::erase(context->instances, &model);
    std::erase_if(context->elements, [&](ModelElement* e) { return e->model == &model; });
    if (context->instances.empty()) {
        resource.gameContext = nullptr;
        resource.renderEntry->detach();
        resource.renderEntry.reset();
    }
}

bool ModelContext::isActive()
{
    if (instances.empty())
        return !elements.empty();
    // Each instance's drawn elements are collected right after its test, while they are at hand.
    bool any = false;
    elements.clear();
    for (size_t k = 0; k < instances.size(); ++k) {
        prefetchVisibilityWalk(instances, k);
        Model* model = instances[k];
        any = model->visibilityTest() || any;
        collectElements(*model);
    }
    return any;
}

void ModelContext::collectElements(Model& model)
{
    // A model its test did not draw (hidden on the screen, its parent out of view) keeps the
    // elements' flags of an earlier frame: none of them is drawn.
    if (!(model.flags() & Model::kDrawn))
        return;
    for (const std::unique_ptr<ModelElement>& e : model.elements())
        if ((e->flags & (ModelElement::kDrawn | ModelElement::kShown)) == (ModelElement::kDrawn | ModelElement::kShown))
            elements.push_back(e.get());
}

int32_t ModelContext::render(int32_t pass, int32_t level, int32_t mode)
{
    if (mode == 1) {
        for (ModelElement* e : elements)
            e->renderDepth();
        return 0;
    }
    if (mode != 0)
        return 0;
    int32_t next = 0;
    bool negative = false;
    for (size_t k = 0; k < elements.size(); ++k) {
        prefetchDrawWalk(elements, k);
        ModelElement* e = elements[k];
        for (int32_t i = 0; i < int32_t(e->materials.size()); ++i) {
            const int32_t r = e->renderLevel(i, pass, level);
            if (r > level && (next == 0 || r < next))
                next = r;
            else if (r < 0 && r != -2)
                negative = true;
        }
    }
    if (next > 0)
        return next;
    return negative ? -1 : 0;
}

// Every shown element of every instance, drawn or not: the rain map sees the whole scene.
int32_t ModelContext::renderRainMap(int32_t, int32_t, float, float, int32_t)
{
    for (Model* model : instances)
        for (const std::unique_ptr<ModelElement>& e : model->elements())
            if (e->flags & ModelElement::kShown)
                for (int32_t i = 0; i < int32_t(e->materials.size()); ++i)
                    renderElementRainMapPass(*e, i);
    return 0;
}

} // namespace qm
