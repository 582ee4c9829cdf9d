/*
 * Adds vectors and poses to an XML tree as child nodes. Both pose forms hand their rows and
 * translation to writeVectorXml and differ in their tag names and in whether a node of their own
 * is added.
 */
#include "core/math/PoseXml.h"

#include "core/xml/XmlNode.h"

namespace qm {

XmlNode& writeVectorXml(std::string_view name, XmlNode& parent, const Vector3& v)
{
    XmlNode& node = parent.addChild(name);
    node.setAttribute("class", "%s", "Vector");
    // %f keeps six digits after the point, so 0.0000001 is written as 0.000000.
    node.setAttribute("x", "%f", double(v.x));
    node.setAttribute("y", "%f", double(v.y));
    node.setAttribute("z", "%f", double(v.z));
    return node;
}

void writePoseRowsXml(XmlNode& node, const Pose& pose)
{
    writeVectorXml("x", node, pose.rotation.row[0]);
    writeVectorXml("y", node, pose.rotation.row[1]);
    writeVectorXml("z", node, pose.rotation.row[2]);
    writeVectorXml("c", node, pose.translation);
}

XmlNode& writePoseXml(std::string_view name, XmlNode& parent, const Pose& pose)
{
    XmlNode& node = parent.addChild(name);
    writeVectorXml("v-x", node, pose.rotation.row[0]);
    writeVectorXml("v-y", node, pose.rotation.row[1]);
    writeVectorXml("v-z", node, pose.rotation.row[2]);
    writeVectorXml("c", node, pose.translation);
    return node;
}

} // namespace qm
