#include "model/ModelDataManager.h"

#include "model/ModelKinds.h"
#include "resources/manager/ResourceKinds.h"

namespace qm {

ModelDataManager::ModelDataManager(ResourceContext& context) : KzResourceManager(resourceKind(RK_MODEL), context)
{
    registerBuiltInModelKinds(factory_);
    KzModelData::setFactory(&factory_);
}

ModelDataManager::~ModelDataManager()
{
    // The records' release reads no header; they go before the factory does.
    releaseAll();
    if (KzModelData::factory() == &factory_)
        KzModelData::setFactory(nullptr);
}

} // namespace qm
