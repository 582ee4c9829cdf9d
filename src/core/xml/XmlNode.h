#pragma once

#include "core/log/Log.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct XmlAttribute {
    std::string name;  // at most 127 characters
    std::string value; // escaped already
};

// One element of an XML export. Texts are escaped when they are set, so writing copies
// them unchanged. Nodes are held by their parent; references to them stay valid as
// further nodes are added.
class XmlNode {
public:
    explicit XmlNode(std::string_view name);
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    XmlNode& addChild(std::string_view name);
    // Replaces the attribute of the same name, or appends one.
    void setAttribute(std::string_view name, const char* format, ...) QM_PRINTF(3, 4);
    void setText(const char* format, ...) QM_PRINTF(2, 3);
    XmlNode& addTextChild(std::string_view name, const char* format, ...) QM_PRINTF(3, 4);
    // Stores every UTF-16 unit as a decimal character reference.
    void setWideText(std::u16string_view text);

    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }
    const std::vector<XmlAttribute>& attributes() const { return attributes_; }
    size_t childCount() const { return children_.size(); }
    const XmlNode& child(size_t i) const { return *children_[i]; }

    // The element at an indentation of level * 2 spaces, starting with a line feed.
    void appendTo(std::string& out, int level) const;

private:
    void appendAttributes(std::string& out) const;

    std::string name_;
    std::string text_;
    std::vector<std::unique_ptr<XmlNode>> children_;
    std::vector<XmlAttribute> attributes_;
};

} // namespace qm
