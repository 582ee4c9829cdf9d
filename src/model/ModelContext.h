#pragma once

#include "render/ObjectContext.h"

#include <cstdint>
#include <vector>

namespace qm {

class Model;
class ModelElement;
class RenderList;
class RenderListEntry;
class KzModel;

// The render-list context of one model resource: the pushed instances of the resource.
// The resource holds it while it has pushed instances.
class ModelContext : public ObjectContext {
public:
    int32_t kind() const override { return 1; }
    // Runs each instance's visibility test: true when one is drawn or kept active.
    bool isActive() override;
    // Mode 1: the depth pass of every element; mode 2: the instances' own passes (none yet);
    // mode 0: every material's level, answering the smallest later level asked for, else -1
    // when some element answered a negative value other than -2, else 0.
    int32_t render(int32_t pass, int32_t level, int32_t mode) override;
    // The shown elements of every instance in the rain map's height shaders.
    int32_t renderRainMap(int32_t pass, int32_t level, float originX, float originZ, int32_t value) override;
    // The late sub-step of every instance with changes pending or an animation running;
    // false when one fails.
    bool update(const FrameTimeStep& frame) override;

    // Lists the model in its resource's context, made and registered with the render list
    // for the first instance.
    static bool add(Model& model, RenderList* list);
    // The last instance takes the context out of the render list and frees it.
    static void remove(Model& model);

    // Elements drawn this frame: the instances' drawn elements, or the ones tests put here.
    std::vector<ModelElement*> elements;
    std::vector<Model*> instances;

private:
    // Adds the model's shown elements that its test drew.
    void collectElements(Model& model);
};

} // namespace qm
