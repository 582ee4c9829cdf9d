#pragma once

#include "model/KzModel.h"

#include <functional>
#include <map>
#include <memory>

namespace qm {

// Makes an empty model of a header's kind. Each kind's creator is registered: the model
// library's own kinds by registerBuiltInModelKinds, others (path finding: kind 2) by the
// engine at start-up.
class ModelFactory {
public:
    using Creator = std::function<std::unique_ptr<KzModel>()>;

    // Adds or replaces the creator of a kind; an empty creator removes it.
    void registerKind(uint32_t kind, Creator creator);
    bool knows(uint32_t kind) const { return creators_.count(kind) != 0; }
    // An empty, unallocated model; null for an unknown kind.
    std::unique_ptr<KzModel> create(uint32_t kind) const;

private:
    std::map<uint32_t, Creator> creators_;
};

} // namespace qm
