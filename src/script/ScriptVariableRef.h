#pragma once

#include "script/ScriptRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class ScriptVariable;

// What a script holds of a variable node: its handle, and the way down from its tree's
// root. A game load replaces the nodes below the roots; a held node is then found again
// by its way down where that still leads somewhere, and refused otherwise.
class ScriptVariableRef {
public:
    ScriptVariableRef() = default;
    // A node whose way down is not known: it lives as long as the node (the roots).
    explicit ScriptVariableRef(const ScriptVariable* node);

    // The node reached from this one by a dotted path of names, or by a 1-based index.
    ScriptVariableRef below(ScriptVariable* node, std::string_view path) const;
    ScriptVariableRef below(ScriptVariable* node, int32_t index) const;

    ScriptVariable* get() const;
    ScriptHandle handle() const { return node_.handle(); }

private:
    // One step down: the child's name and its position among its parent's children.
    struct Step {
        std::string name;
        size_t index;
    };
    using Path = std::vector<Step>;

    ScriptVariableRef(const ScriptVariable* node, ScriptRef<ScriptVariable> root, std::shared_ptr<const Path> path);
    ScriptVariableRef extended(ScriptVariable* node, Path steps) const;
    ScriptVariable* follow() const;

    mutable ScriptRef<ScriptVariable> node_;
    ScriptRef<ScriptVariable> root_;
    std::shared_ptr<const Path> path_;
};

} // namespace qm
