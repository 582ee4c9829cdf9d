#pragma once

#include "core/math/Pose.h"

#include <string_view>

namespace qm {

class XmlNode;

// Adds the child `name` to `parent` with the children "v-x", "v-y", "v-z" (the rotation
// rows) and "c" (the translation), each of class "Vector" with "x", "y", "z" printed as %f.
// Adds the child `name` of class "Vector" with "x", "y", "z" printed as %f.
XmlNode& writeVectorXml(std::string_view name, XmlNode& parent, const Vector3& v);

// Adds the children "x", "y", "z" (the rotation rows) and "c" (the translation) to node.
void writePoseRowsXml(XmlNode& node, const Pose& pose);

XmlNode& writePoseXml(std::string_view name, XmlNode& parent, const Pose& pose);

} // namespace qm
