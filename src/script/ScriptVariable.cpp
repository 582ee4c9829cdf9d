/*
 * Implements one node of a script-variable tree: lookup by dotted path, conversion between value
 * types, and error reports that name the node's place. A path is split at its first dot; the head
 * picks a child by name and the rest is handed on to that child. The type tag decides which stored
 * value counts, so the setters change tag and value together. Children live by value in their
 * parent's vector, so appending a sibling can move them. Errors find a node's full path by
 * searching the two registered trees for its address.
 */
#include "script/ScriptVariable.h"

#include "platform/os/Cp1251.h"
#include "script/ScriptVariableTemplate.h"

#include <cstdarg>
#include <cstdlib>

namespace qm {
namespace {

// Indexed by ScriptVariableType, so the order must match the enum; typeName checks the range
// first.
const char* const kTypeNames[] = {"empty", "boolean", "string", "wstring", "number", "invalid", "array", "2d-array"};
// Indexed like the template instances: 0 for the globals, 1 for the locales.
const char* const kTreeNames[] = {"globals", "locales"};
const char* const kSeparator = "--------------------------------------------------------------------------------";

std::string_view firstPart(std::string_view path)
{
    return path.substr(0, path.find('.'));
}

// "a.b.c" gives "b.c"; a path without a dot gives an empty view, which ends createPath's loop.
std::string_view restOf(std::string_view path)
{
    const size_t dot = path.find('.');
    return dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

// The dotted names from the root down to the target, walked without recursion.
bool pathTo(const ScriptVariable& root, const ScriptVariable* target, std::string& path)
{
    // A node on the current branch and the index of its next child to visit.
    struct Level {
        const ScriptVariable* node;
        size_t next;
    };
    if (&root == target)
        return true;
    std::vector<Level> stack{{&root, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next == top.node->children().size()) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before the push below, because growing the stack can move its
        // levels and leave top dangling.
        const ScriptVariable& child = top.node->children()[top.next++];
        if (&child == target) {
            // Level 0 is the root, whose name the caller has already put in the path.
            for (size_t i = 1; i < stack.size(); ++i)
                path += "." + stack[i].node->name();
            path += "." + child.name();
            return true;
        }
        stack.push_back({&child, 0});
    }
    return false;
}

} // namespace

ScriptVariable::ScriptVariable(std::string_view name, ScriptVariableType type) : type_(type)
{
    setName(name);
}

ScriptVariable* ScriptVariable::findChild(std::string_view name)
{
    for (ScriptVariable& child : children_) {
        if (child.name_ == name)
            return &child;
    }
    return nullptr;
}

// The returned reference, like pointers to the siblings, holds only until the vector next grows.
ScriptVariable& ScriptVariable::addChild(std::string_view name, ScriptVariableType type)
{
    children_.emplace_back(name, type);
    return children_.back();
}

// With report set, a failure is logged once per level as the recursion unwinds, innermost first.
// If c is missing in "a.b.c", the log shows "c" at b, then "b.c" at a, then "a.b.c" at the
// starting node.
ScriptVariable* ScriptVariable::walk(ScriptVariable* node, std::string_view path, bool report)
{
    ScriptVariable* child = node->findChild(firstPart(path));
    ScriptVariable* found = child;
    if (child && path.find('.') != std::string_view::npos)
        found = walk(child, restOf(path), report);
    if (!found && report)
        error(node, "Variable path [%.*s] is invalid", int(path.size()), path.data());
    return found;
}

ScriptVariable* ScriptVariable::get(ScriptVariable* node, const char* path)
{
    if (!path) {
        Log::error("Then variable name pattern is NULL");
        return nullptr;
    }
    if (!node) {
        Log::error("Requested variable object has NULL ptr");
        return nullptr;
    }
    return walk(node, path, true);
}

// Missing variables are not logged here, only null arguments. Casting const away is harmless
// because walk only looks nodes up.
bool ScriptVariable::test(const ScriptVariable* node, const char* path)
{
    if (!path)
        return Log::error("Requested TEST pattern has NULL ptr");
    if (!node)
        return Log::error("Requested TEST variable object at NULL ptr");
    return walk(const_cast<ScriptVariable*>(node), path, false) != nullptr;
}

ScriptVariable* ScriptVariable::getByIndex(ScriptVariable* node, int32_t index)
{
    if (!node) {
        Log::error("Request variable object at NULL ptr");
        return nullptr;
    }
    // Indexes are 1-based: 1 is children_[0]. Testing for less than 1 first keeps a negative index
    // out of the unsigned cast.
    if (index < 1 || size_t(index) > node->children_.size()) {
        error(node, "Cannot find variable by index [%i]", index);
        return nullptr;
    }
    return &node->children_[size_t(index - 1)];
}

// Existing nodes on the way keep their type and value; an empty path returns this node itself.
ScriptVariable* ScriptVariable::createPath(std::string_view path)
{
    ScriptVariable* node = this;
    while (!path.empty()) {
        const std::string_view part = firstPart(path);
        ScriptVariable* child = node->findChild(part);
        node = child ? child : &node->addChild(part, SVT_ARRAY);
        path = restOf(path);
    }
    return node;
}

void ScriptVariable::reset(std::string_view name, ScriptVariableType type)
{
    setName(name);
    freeText();
    boolean_ = false;
    number_ = 0.0f;
    flags_ = 0;
    type_ = type;
    children_.clear();
}

// Numbers get six decimals, so 1.5 becomes "1.500000". Arrays have no text of their own and give
// their type name.
std::string ScriptVariable::toText() const
{
    switch (type_) {
    case SVT_EMPTY: return "";
    case SVT_BOOLEAN: return boolean_ ? "true" : "false";
    case SVT_STRING: return text_;
    case SVT_WSTRING: return os::utf16ToCp1251(wideText_);
    case SVT_NUMBER: return formatText("%f", double(number_));
    default: return typeName(type_);
    }
}

std::u16string ScriptVariable::toWideText() const
{
    return type_ == SVT_WSTRING ? wideText_ : os::cp1251ToUtf16(toText());
}

// Texts are parsed by atof, which takes the leading number: "12abc" gives 12, and a text with no
// number gives 0.
float ScriptVariable::toNumber() const
{
    switch (type_) {
    case SVT_BOOLEAN: return boolean_ ? 1.0f : 0.0f;
    case SVT_STRING:
    case SVT_WSTRING: return float(std::atof(toText().c_str()));
    case SVT_NUMBER: return number_;
    default: return 0.0f;
    }
}

// A string of either kind is true here even when empty.
bool ScriptVariable::toBoolean() const
{
    switch (type_) {
    case SVT_BOOLEAN: return boolean_;
    case SVT_STRING:
    case SVT_WSTRING: return true;
    case SVT_NUMBER: return number_ != 0.0f;
    default: return false;
    }
}

// Stricter than toBoolean: an empty string is false, and a wide string falls to the default and is
// false too.
bool ScriptVariable::isTrue() const
{
    switch (type_) {
    case SVT_BOOLEAN: return boolean_;
    case SVT_STRING: return !text_.empty();
    case SVT_NUMBER: return number_ != 0.0f;
    default: return false;
    }
}

// Clearing alone would keep the capacity, so shrink_to_fit asks for the memory back as well.
void ScriptVariable::freeText()
{
    text_.clear();
    text_.shrink_to_fit();
    wideText_.clear();
    wideText_.shrink_to_fit();
}

// The argument must not view this node's own text, which is freed before the copy. An earlier
// boolean or number stays stored but is ignored under the new type.
void ScriptVariable::setString(std::string_view text)
{
    freeText();
    type_ = SVT_STRING;
    text_ = text;
}

void ScriptVariable::setWideString(std::u16string_view text)
{
    freeText();
    type_ = SVT_WSTRING;
    wideText_ = text;
}

void ScriptVariable::setNumber(float value)
{
    freeText();
    type_ = SVT_NUMBER;
    number_ = value;
}

void ScriptVariable::setBoolean(bool value)
{
    freeText();
    type_ = SVT_BOOLEAN;
    boolean_ = value;
}

// Flags are not copied, so the target keeps its own changed mark; readValue and attachUpdate build
// on that.
void ScriptVariable::copyValue(const ScriptVariable& other)
{
    type_ = other.type_;
    boolean_ = other.boolean_;
    number_ = other.number_;
    text_ = other.text_;
    wideText_ = other.wideText_;
}

// Types must match exactly, so the number 1 differs from the string "1". Arrays of the same type
// compare equal whatever their children are.
bool ScriptVariable::equalValue(const ScriptVariable& other) const
{
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case SVT_BOOLEAN: return boolean_ == other.boolean_;
    case SVT_STRING: return text_ == other.text_;
    case SVT_WSTRING: return wideText_ == other.wideText_;
    case SVT_NUMBER: return number_ == other.number_;
    default: return true;
    }
}

int32_t ScriptVariable::width() const
{
    if (type_ == SVT_ARRAY)
        return 1;
    return type_ == SVT_2D_ARRAY ? int32_t(children_.size()) : 0;
}

// In a 2D array the children are columns and the first one gives the height: 3 children, the first
// holding 4, make width 3 and height 4. A plain array of 4 is 1 by 4.
int32_t ScriptVariable::height() const
{
    if (type_ == SVT_ARRAY)
        return int32_t(children_.size());
    if (type_ == SVT_2D_ARRAY)
        return children_.empty() ? 0 : int32_t(children_.front().children_.size());
    return 0;
}

const char* ScriptVariable::typeName(uint32_t type)
{
    return type <= SVT_LAST ? kTypeNames[type] : "";
}

// The match is by address, so a copy of a tree node has no path. A tree's root gives
// "globals.root" when it is named "root". Longer results are cut to 1023 characters.
std::optional<std::string> ScriptVariable::fullPath(const ScriptVariable* node)
{
    for (int index = 0; index < 2; ++index) {
        const ScriptVariableTemplate* tree = ScriptVariableTemplate::instance(index);
        if (!tree || !tree->tree() || !node)
            continue;
        std::string path = std::string(kTreeNames[index]) + "." + tree->tree()->name();
        if (pathTo(*tree->tree(), node, path))
            return path.substr(0, kFullPathLimit);
    }
    return std::nullopt;
}

bool ScriptVariable::error(const ScriptVariable* node, const char* format, ...)
{
    char message[2048];
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut to 2047 characters and still terminated.
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    const std::optional<std::string> path = fullPath(node);
    Log::error("\n\n\n%s", kSeparator);
    Log::error("Reached error at variable [%s]", path ? path->c_str() : "");
    Log::error("%s", message);
    Log::error("%s\n\n\n", kSeparator);
    Log::current().flush(true);
    return false;
}

} // namespace qm
