#include "model/ModelKinds.h"

#include "model/KzModelDefault.h"
#include "model/KzModelSprite.h"
#include "model/ModelFactory.h"

namespace qm {

void registerBuiltInModelKinds(ModelFactory& factory, const ModelServices* services)
{
    factory.registerKind(KzModel::KIND_DEFAULT, [services] { return std::make_unique<KzModelDefault>(services); });
    factory.registerKind(KzModel::KIND_SPRITE, [] { return std::make_unique<KzModelSprite>(); });
}

} // namespace qm
