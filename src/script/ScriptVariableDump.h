#pragma once

namespace qm {

class AppPaths;
class ScriptVariable;
class XmlNode;

// The XML dump of a variable node and everything below it, for viewing in a browser.
class ScriptVariableDump {
public:
    static constexpr const char* kStylesheet = "..\\..\\..\\.doc\\xsl\\vardump.xsl";

    // Saves to the variable-value dump path when valueDump is set, else to the variable dump path.
    static bool dump(const ScriptVariable& node, bool valueDump, AppPaths& paths);
    // One "var" element: the children's elements, then "id", "type" and the "value".
    static void writeXml(const ScriptVariable& node, XmlNode& parent);
};

} // namespace qm
