/*
 * Builds an element tree and prints it recursively. Text and values are formatted and escaped on
 * entry, so appendTo() only concatenates, and the choice of attribute quotes can rely on the
 * escaping.
 */
#include "core/xml/XmlNode.h"

#include "core/text/FixedText.h"
#include "core/xml/XmlEscape.h"

#include <cstdarg>

namespace qm {
namespace {

// The formatted text, escaped; formatted whole, whatever its length.
std::string escapedFormat(const char* format, va_list args)
{
    return format ? xmlEscape(formatTextV(format, args)) : std::string();
}

} // namespace

XmlNode::XmlNode(std::string_view name) : name_(fixedText(name))
{
}

XmlNode& XmlNode::addChild(std::string_view name)
{
    children_.push_back(std::make_unique<XmlNode>(name));
    return *children_.back();
}

void XmlNode::setAttribute(std::string_view name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted before the lookup, so the arguments may point into the value being replaced.
    std::string value = escapedFormat(format, args);
    va_end(args);
    // Shortened as the stored names are, so an overlong name still finds its attribute; names
    // equal after shortening share one.
    const std::string key = fixedText(name);
    for (XmlAttribute& attribute : attributes_) {
        if (attribute.name == key) {
            attribute.value = std::move(value);
            return;
        }
    }
    attributes_.push_back({key, std::move(value)});
}

void XmlNode::setText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    text_ = escapedFormat(format, args);
    va_end(args);
}

XmlNode& XmlNode::addTextChild(std::string_view name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = escapedFormat(format, args);
    va_end(args);
    XmlNode& node = addChild(name);
    node.text_ = std::move(text);
    return node;
}

void XmlNode::setWideText(std::u16string_view text)
{
    text_ = xmlWideText(text);
}

void XmlNode::appendAttributes(std::string& out) const
{
    for (const XmlAttribute& attribute : attributes_) {
        // xmlEscape() turns double quotes into entities but leaves apostrophes, so a value such as
        // it's goes between double quotes and cannot end early.
        const char quote = attribute.value.find('\'') == std::string::npos ? '\'' : '"';
        out += ' ';
        out += attribute.name;
        out += '=';
        out += quote;
        out += attribute.value;
        out += quote;
    }
}

void XmlNode::appendTo(std::string& out, int level) const
{
    const std::string indent(size_t(level) * 2, ' ');
    out += '\n';
    out += indent;
    out += '<';
    out += name_;
    appendAttributes(out);
    // Text that was set but came out empty counts as none, so the element closes itself.
    if (children_.empty() && text_.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    out += text_;
    for (const auto& child : children_)
        child->appendTo(out, level + 1);
    // Only children put the closing tag on its own line; after text alone, a break would become
    // part of the text.
    if (!children_.empty()) {
        out += '\n';
        out += indent;
    }
    out += "</";
    out += name_;
    out += '>';
}

} // namespace qm
