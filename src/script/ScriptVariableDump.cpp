/*
 * Writes a variable node and its descendants as nested XML elements and saves them under a file
 * name made from the node's full path. The dump entry point first finds that path, then builds the
 * document recursively and saves it to one of two configured locations. A node outside the two
 * registered trees has no path and is not dumped.
 */
#include "script/ScriptVariableDump.h"

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/xml/XmlDocument.h"
#include "script/ScriptVariable.h"

#include <optional>

namespace qm {
namespace {

// The dump's file is named after the path; node names must not lead out of its folder.
std::string fileNameOf(std::string path)
{
    // Dots are kept, so "globals.root.a/b" becomes "globals.root.a_b".
    for (char& c : path) {
        if (c == '\\' || c == '/' || c == ':')
            c = '_';
    }
    return path;
}

// An empty variable gets no "value" element, while arrays and invalid nodes get an empty one.
// Numbers carry four decimals: 1.5 is written as "1.5000".
void writeValue(const ScriptVariable& node, XmlNode& element)
{
    switch (node.type()) {
    case SVT_EMPTY: return;
    case SVT_BOOLEAN: element.addTextChild("value", "%s", node.boolean() ? "true" : "false"); return;
    case SVT_STRING: element.addTextChild("value", "%s", node.text().c_str()); return;
    case SVT_WSTRING: element.addChild("value").setWideText(node.wideText()); return;
    case SVT_NUMBER: element.addTextChild("value", "%5.4f", double(node.number())); return;
    default: element.addChild("value"); return;
    }
}

} // namespace

void ScriptVariableDump::writeXml(const ScriptVariable& node, XmlNode& parent)
{
    XmlNode& element = parent.addChild("var");
    for (const ScriptVariable& child : node.children())
        writeXml(child, element);
    element.setAttribute("id", "%s", node.name().c_str());
    element.setAttribute("type", "%s", ScriptVariable::typeName(node.type()));
    writeValue(node, element);
}

bool ScriptVariableDump::dump(const ScriptVariable& node, bool valueDump, AppPaths& paths)
{
    const std::optional<std::string> path = ScriptVariable::fullPath(&node);
    if (!path) {
        Log::info("Could locate current variable");
        return false;
    }
    paths.setSlot(AppPaths::kVariableDumpName, fileNameOf(*path));
    XmlDocument document;
    writeXml(node, document.addRoot("globals"));
    document.save(true, paths.get(valueDump ? AppPaths::kVariableValueDump : AppPaths::kVariableDump), "",
                  kStylesheet);
    return true;
}

} // namespace qm
