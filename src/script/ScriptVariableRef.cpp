/*
 * Lets a script's hold on a variable survive the replacement of nodes below a root. A reference
 * first tries its handle; if that no longer resolves, it walks the recorded steps down from the
 * root and remembers the node it finds. References to deeper nodes are made by appending steps to
 * the parent's way.
 */
#include "script/ScriptVariableRef.h"

#include "script/ScriptVariable.h"

namespace qm {
namespace {

std::string_view firstPart(std::string_view path)
{
    return path.substr(0, path.find('.'));
}

} // namespace

// The node doubles as the root, so references made below it start their way here. Without a path,
// follow gives up and only the handle counts.
ScriptVariableRef::ScriptVariableRef(const ScriptVariable* node) : node_(node), root_(node) {}

ScriptVariableRef::ScriptVariableRef(const ScriptVariable* node, ScriptRef<ScriptVariable> root,
                                     std::shared_ptr<const Path> path)
    : node_(node), root_(root), path_(std::move(path))
{
}

ScriptVariable* ScriptVariableRef::get() const
{
    if (ScriptVariable* node = node_.get())
        return node;
    ScriptVariable* found = follow();
    if (found)
        node_ = ScriptRef<ScriptVariable>(found);
    return found;
}

// The same position under the same name, else the first child of that name.
ScriptVariable* ScriptVariableRef::follow() const
{
    ScriptVariable* node = path_ ? root_.get() : nullptr;
    if (!node)
        return nullptr;
    // Trying the recorded position first tells apart siblings that share a name. A step with an
    // empty name has no fallback by name.
    for (const Step& step : *path_) {
        ScriptVariable* child = node->childAt(step.index);
        if (!child || child->name() != step.name)
            child = step.name.empty() ? nullptr : node->findChild(step.name);
        if (!child)
            return nullptr;
        node = child;
    }
    return node;
}

ScriptVariableRef ScriptVariableRef::extended(ScriptVariable* node, Path steps) const
{
    if (!node)
        return {};
    // The steps are copied because the stored path is shared between references and must stay
    // unchanged.
    Path path = path_ ? *path_ : Path{};
    path.insert(path.end(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    return ScriptVariableRef(node, root_, std::make_shared<const Path>(std::move(path)));
}

// The lookup itself was done by the caller; this only records the way it went.
ScriptVariableRef ScriptVariableRef::below(ScriptVariable* node, std::string_view path) const
{
    // If the way cannot be retraced to the given node, the result holds the node alone, without a
    // way to find it again.
    ScriptVariable* at = get();
    if (!node || !at)
        return ScriptVariableRef(node);
    Path steps;
    while (at != node) {
        if (path.empty())
            return ScriptVariableRef(node);
        const std::string_view name = firstPart(path);
        ScriptVariable* child = at->findChild(name);
        if (!child)
            return ScriptVariableRef(node);
        steps.push_back({std::string(name), size_t(child - at->children().data())});
        at = child;
        // Drops the name and its dot: "a.b" leaves "b", and "b" leaves nothing.
        path = name.size() < path.size() ? path.substr(name.size() + 1) : std::string_view();
    }
    return extended(node, std::move(steps));
}

ScriptVariableRef ScriptVariableRef::below(ScriptVariable* node, int32_t index) const
{
    if (!node)
        return {};
    // The node must be the child at that 1-based index; index 3 is recorded as position 2.
    return extended(node, {{node->name(), size_t(index - 1)}});
}

} // namespace qm
