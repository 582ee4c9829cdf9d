/*
 * Owns one variable tree, fills it from resource files or a single packed file, and saves and
 * restores the variables that scripts have changed. Resources are read into a scratch node first
 * and then attached under a dotted path, either as a new element or merged into what is there. The
 * changed flag ties the parts together: it selects what is saved, and it shields a script's value
 * from being overwritten by a resource update. Saved entries name variables by path, so the tree
 * must exist before they are read back.
 */
#include "script/ScriptVariableTemplate.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "platform/os/Cp1251.h"
#include "script/ScriptVariableFormat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qm {
namespace {

// Used by both the writer and the reader, so that a path which is saved can also be loaded.
constexpr uint32_t kSavedPathLimit = 2047;
// An attach path names at most as many levels as a single file may nest.
constexpr size_t kAttachDepthLimit = size_t(ScriptVariableFormat::kMaxDepth);

// "a.b.c" has 3 parts; the empty path has 0 and means the root.
size_t partCount(std::string_view path)
{
    return path.empty() ? 0 : size_t(std::count(path.begin(), path.end(), '.')) + 1;
}

// The trees by index, not owned; constructors and destructors keep them up to date.
ScriptVariableTemplate* g_instances[2] = {};

std::string lowerCase(std::string text)
{
    // The cast to unsigned keeps bytes from 0x80 up, such as Cyrillic letters, from turning
    // negative.
    for (char& c : text)
        c = char(os::cp1251ToLower(static_cast<unsigned char>(c)));
    return text;
}

// Depth first, parents before children, children in order, without recursion:
// visit(node, dotted path) for every node below the root.
template <class Visit>
bool walkBelow(const ScriptVariable& root, Visit visit)
{
    // pathLength is the length of the node's own path within the shared path string.
    struct Level {
        const ScriptVariable* node;
        size_t next;
        size_t pathLength;
    };
    std::string path;
    std::vector<Level> stack{{&root, 0, 0}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next == top.node->children().size()) {
            stack.pop_back();
            continue;
        }
        const ScriptVariable& child = top.node->children()[top.next++];
        // Cuts the shared string back to the parent's path: after "a.b" was visited, the next
        // child of a starts from "a" and becomes "a.c".
        path.resize(top.pathLength);
        if (!path.empty())
            path += '.';
        path += child.name();
        // A false answer from the visitor ends the whole walk, not just this branch.
        if (!visit(child, path))
            return false;
        stack.push_back({&child, 0, path.size()});
    }
    return true;
}

// A path longer than the reader takes would make the whole save unreadable: such a node is not saved.
bool saved(const ScriptVariable& node, const std::string& path)
{
    return node.changed() && path.size() <= kSavedPathLimit;
}

// Must apply the same test as writeChangedBelow, because the count is written ahead of the entries
// and the reader relies on it.
size_t countChanged(const ScriptVariable& root)
{
    size_t count = 0;
    walkBelow(root, [&](const ScriptVariable& node, const std::string& path) {
        count += saved(node, path) ? 1 : 0;
        return true;
    });
    return count;
}

// The root itself has no path and is not written.
bool writeChangedBelow(StreamWriter& writer, const ScriptVariable& root)
{
    return walkBelow(root, [&](const ScriptVariable& node, const std::string& path) {
        if (node.changed() && !saved(node, path))
            Log::error("Can't save variable [%.64s...]: its path is too long", path.c_str());
        // Returning true skips this node but continues the walk, so its children are still
        // considered.
        if (!saved(node, path))
            return true;
        writer.u32(uint32_t(path.size())).bytes(path.data(), int32_t(path.size()));
        writer.u32(node.type());
        return ScriptVariableFormat::writePayload(writer, node);
    }) && writer.ok();
}

// The payload is kept only on a node the scripts have not changed.
bool readValue(StreamReader& reader, ScriptVariable& node)
{
    const uint32_t type = ScriptVariableFormat::readType(reader);
    if (!reader.ok())
        return false;
    // The value is read even when it will be dropped, so that the stream stands at the next entry.
    ScriptVariable value;
    if (!ScriptVariableFormat::readPayload(reader, value, type))
        return false;
    if (!node.changed())
        node.copyValue(value);
    return true;
}

} // namespace

// Registers the tree for path lookups under index 0 or 1; with another index it works
// unregistered. A later instance with the same index takes over the slot.
ScriptVariableTemplate::ScriptVariableTemplate(FilePackageDBData& database, int32_t index)
    : DataManager(database), index_(index)
{
    if (index_ >= 0 && index_ < 2)
        g_instances[index_] = this;
}

ScriptVariableTemplate::~ScriptVariableTemplate()
{
    // Clears the slot only if it still points here, since a newer instance may have taken it.
    if (index_ >= 0 && index_ < 2 && g_instances[index_] == this)
        g_instances[index_] = nullptr;
}

const ScriptVariableTemplate* ScriptVariableTemplate::instance(int32_t index)
{
    return index >= 0 && index < 2 ? g_instances[index] : nullptr;
}

ScriptVariable& ScriptVariableTemplate::root()
{
    if (!root_)
        root_ = std::make_unique<ScriptVariable>("root", SVT_ARRAY);
    return *root_;
}

int32_t ScriptVariableTemplate::loadResource(DataStream& stream, const char* name, int32_t flag)
{
    StreamReader reader(stream);
    bool readFailed = false;
    if (attach(reader, flag != 0, readFailed))
        return 0;
    if (readFailed)
        Log::error("Can't read script variables data from variable resource [%s]", name);
    else
        Log::error("Fail, while attach variable [%s] data", name);
    return -1;
}

// The stream holds a parent path and then one node. readFailed separates unusable data from a
// refused attachment, so that the caller can log the right message.
bool ScriptVariableTemplate::attach(StreamReader& reader, bool update, bool& readFailed)
{
    const uint16_t length = reader.u16();
    std::string path(reader.fits(length, 1) ? length : 0, '\0');
    reader.bytes(path.data(), int32_t(path.size()));
    // Only the attach path is lowered; node names keep their case, and lookups compare them
    // exactly.
    path = lowerCase(path);
    ScriptVariable scratch;
    // Reading into a scratch node leaves the tree untouched when the data turns out to be broken.
    if (!reader.ok() || !ScriptVariableFormat::readNode(reader, scratch)) {
        readFailed = true;
        return false;
    }
    // The full path ("globals.root." and the node's name) must fit its 1023 characters.
    const size_t fullLength = std::string_view("globals.root.").size() + path.size() + 1 + scratch.name().size();
    // For path "a.b" and node "c" the full length is 13 + 3 + 1 + 1 = 18, the size of
    // "globals.root.a.b.c". "locales" is just as long, so the sum fits both trees.
    if (partCount(path) > kAttachDepthLimit || fullLength > ScriptVariable::kFullPathLimit) {
        readFailed = true;
        return false;
    }
    ScriptVariable* parent = root().createPath(path);
    if (update)
        return attachUpdate(*parent, scratch, path);
    if (parent->findChild(scratch.name()))
        return ScriptVariable::error(parent, "Try to twice attach existing element [%s]", scratch.name().c_str());
    ScriptVariable& child = parent->addChild(scratch.name());
    child.copyValue(scratch);
    // Moves the subtree instead of copying it; scratch is not used afterwards.
    child.children() = std::move(scratch.children());
    return true;
}

// Merges a node into the tree: missing nodes are added, and existing ones take the new value
// unless scripts have changed them. Children absent from the new data stay. The path serves only
// the log messages.
bool ScriptVariableTemplate::attachUpdate(ScriptVariable& parent, ScriptVariable& scratch, std::string_view path)
{
    ScriptVariable* found = parent.findChild(scratch.name());
    // The reference stays valid through the loop below, because the recursion adds to this child's
    // own children and not to the parent's.
    ScriptVariable& child = found ? *found : parent.addChild(scratch.name());
    if (!child.changed() && !child.equalValue(scratch)) {
        Log::info("Update variable value [%s]", scratch.name().c_str());
        child.copyValue(scratch);
        child.setChanged(false);
    }
    const std::string childPath = std::string(path) + (path.empty() ? "" : ".") + scratch.name();
    for (ScriptVariable& grandChild : scratch.children()) {
        if (!attachUpdate(child, grandChild, childPath)) {
            Log::error("Fail map variable [%s.%s]", childPath.c_str(), grandChild.name().c_str());
            return false;
        }
    }
    return true;
}

int32_t ScriptVariableTemplate::readSingleFile(DataStream& stream, const char* name, int32_t flag)
{
    // Single files are read only with a zero flag; there is no update mode for them.
    if (flag)
        return -1;
    // Read into the same root, so that scripts holding it keep it.
    root().reset("root", SVT_ARRAY);
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    if (!ScriptVariableFormat::readNode(reader, root())) {
        release();
        Log::error("Can't read single-file variables [%s] data", name);
        return -1;
    }
    // Success is reported as the number of bytes consumed.
    return stream.tell() - start;
}

int32_t ScriptVariableTemplate::writeSingleFile(DataStream& stream, const char* name)
{
    if (!root_) {
        Log::error("Can't write single data package to %s: Create first", name);
        return -1;
    }
    StreamWriter writer(stream);
    return ScriptVariableFormat::writeNode(writer, *root_) ? writer.result() : -1;
}

// Writes the entry count, then for each saved node its path length, path, type and payload.
// Children are not part of an entry; a changed child has its own.
int32_t ScriptVariableTemplate::writeChanged(DataStream& stream)
{
    if (!root_) {
        Log::error("[%s] data not created", description());
        return -1;
    }
    StreamWriter writer(stream);
    writer.u32(uint32_t(countChanged(*root_)));
    return writeChangedBelow(writer, *root_) ? writer.result() : -1;
}

int32_t ScriptVariableTemplate::readChanged(DataStream& stream)
{
    if (!root_) {
        Log::error("[%s] data not created", description());
        return -1;
    }
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    // An entry takes at least 8 bytes: the path length and the type.
    const uint32_t count = reader.count(4 + 4);
    for (uint32_t i = 0; i < count && reader.ok(); ++i) {
        if (!readChangedEntry(reader))
            return -1;
    }
    return reader.ok() ? stream.tell() - start : -1;
}

bool ScriptVariableTemplate::readChangedEntry(StreamReader& reader)
{
    const uint32_t length = reader.u32();
    if (length > kSavedPathLimit || !reader.fits(length, 1)) {
        reader.fail();
        return false;
    }
    std::string path(length, '\0');
    reader.bytes(path.data(), int32_t(length));
    // The lookups below take a C string, so the path is cut at its first NUL to match what they
    // see.
    path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
    // test is used first because get would log a full error block for each missing level. A
    // variable that no longer exists is skipped: its value is read into a scratch node, and
    // loading goes on.
    if (!ScriptVariable::test(root_.get(), path.c_str())) {
        Log::error("Variable format changed: Ignoring deleted variable [%s]", path.c_str());
        ScriptVariable scratch;
        return readValue(reader, scratch);
    }
    ScriptVariable* node = ScriptVariable::get(root_.get(), path.c_str());
    if (!node) {
        Log::error("Can't find saved variable [%s]. Data format is changed until last save", path.c_str());
        return false;
    }
    // readValue stores a value only in an unchanged node, so the flag is cleared for the read. It
    // is set again afterwards so that the variable goes into the next save and resource updates
    // leave it alone.
    node->setChanged(false);
    const bool ok = readValue(reader, *node);
    node->setChanged(true);
    return ok;
}

} // namespace qm
