/*
 * Keeps one creator per model kind and calls it for each new model, returning null for an unknown
 * kind.
 */
#include "model/ModelFactory.h"

namespace qm {

void ModelFactory::registerKind(uint32_t kind, Creator creator)
{
    if (creator)
        creators_[kind] = std::move(creator);
    else
        creators_.erase(kind);
}

std::unique_ptr<KzModel> ModelFactory::create(uint32_t kind) const
{
    const auto found = creators_.find(kind);
    return found == creators_.end() ? nullptr : found->second();
}

} // namespace qm
