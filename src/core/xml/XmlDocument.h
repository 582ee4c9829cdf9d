#pragma once

#include "core/xml/XmlNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;

// An XML export: built in memory, saved once. Only writes; nothing reads XML back.
class XmlDocument {
public:
    XmlNode& addRoot(std::string_view name);
    size_t rootCount() const { return roots_.size(); }
    const XmlNode& root(size_t i) const { return *roots_[i]; }

    // Writes the document to the path with its extension replaced by ".xml", creating the
    // folders above it. A file that cannot be created is skipped silently. visible asks
    // Windows' hidden and system attributes off; Linux has none, so it changes nothing.
    void save(bool visible, std::string_view path, std::string_view doctype, std::string_view stylesheet);

    // The header lines and every root, without a final line feed.
    std::string content() const;
    int32_t write(DataStream& stream) const;

    const std::string& filePath() const { return filePath_; }
    const std::string& doctype() const { return doctype_; }
    const std::string& stylesheet() const { return stylesheet_; }

private:
    std::vector<std::unique_ptr<XmlNode>> roots_;
    std::string filePath_;
    std::string doctype_;
    std::string stylesheet_;
};

} // namespace qm
