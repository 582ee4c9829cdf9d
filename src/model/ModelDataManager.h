#pragma once

#include "model/KzModelData.h"
#include "model/ModelFactory.h"
#include "resources/manager/KzResourceManager.h"

namespace qm {

// The model resources (".mh4" headers, ".mkz" data), shared by name. The engine owns it,
// registers the model kinds of other subsystems with its factory and registers it with the
// render core, which allocates and releases through it. One exists at a time.
class ModelDataManager final : public KzResourceManager<KzModelData, 2, 8> {
public:
    // The factory knows the built-in kinds.
    explicit ModelDataManager(ResourceContext& context);
    ~ModelDataManager() override;

    ModelFactory& factory() { return factory_; }

private:
    ModelFactory factory_;
};

} // namespace qm
