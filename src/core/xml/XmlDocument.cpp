/*
 * Collects root nodes and writes them as one XML text behind a header. save() stores the doctype
 * and stylesheet before writing, because content() builds the header from those members.
 */
#include "core/xml/XmlDocument.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/stream/WinFileStream.h"

namespace qm {

XmlNode& XmlDocument::addRoot(std::string_view name)
{
    roots_.push_back(std::make_unique<XmlNode>(name));
    // Each node is owned through its own pointer, so this reference survives growth of the vector.
    return *roots_.back();
}

void XmlDocument::save(bool visible, std::string_view path, std::string_view doctype, std::string_view stylesheet)
{
    (void)visible;
    FilePath file(path);
    file.setExtension(".xml");
    filePath_ = file.toString();
    doctype_ = doctype;
    stylesheet_ = stylesheet;
    createMissingDirectories(file);
    if (auto stream = WinFileStream::openForWriting(filePath_))
        write(*stream);
}

std::string XmlDocument::content() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n";
    if (!doctype_.empty())
        out += "<!DOCTYPE objects SYSTEM \"" + doctype_ + "\">\n";
    out += "<?xml-stylesheet type='text/xsl' href='" + stylesheet_ + "'?>\n";
    // Level 1 indents the roots by two spaces; the first root's leading line feed leaves a blank
    // line after the header.
    for (const auto& root : roots_)
        root->appendTo(out, 1);
    return out;
}

int32_t XmlDocument::write(DataStream& stream) const
{
    const std::string text = content();
    return stream.write(text.data(), int32_t(text.size()));
}

} // namespace qm
