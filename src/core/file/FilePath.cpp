/*
 * Builds a path from text by normalizing it, cutting it at the separators and storing the
 * non-empty pieces, which toString joins again. The methods that edit or remove the last component
 * do nothing on an empty path. Over-long components are cut, while an over-long append is ignored
 * as a whole.
 */
#include "core/file/FilePath.h"

#include "core/log/Log.h"

#include <algorithm>

namespace qm {
namespace {

std::string normalized(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"')
            continue;
        out += c == '/' ? '\\' : c;
    }
    return out;
}

bool startsWithDrive(std::string_view text)
{
    return text.size() >= 2 && text[0] != '\\' && text[1] == ':';
}

} // namespace

void FilePath::append(std::string_view text)
{
    if (text.empty() || text.size() > kMaxAppend)
        return;
    const std::string copy = normalized(text);
    // Tested after the quotes are dropped, so a drive inside quotes restarts the path too.
    if (startsWithDrive(copy))
        components_.clear();
    size_t start = 0;
    while (start <= copy.size()) {
        size_t end = copy.find('\\', start);
        if (end == std::string::npos)
            end = copy.size();
        // Adjacent separators leave empty pieces, which are skipped: C:/data//a.txt becomes C:,
        // data and a.txt.
        if (end > start)
            components_.push_back(copy.substr(start, std::min(end - start, kMaxComponent)));
        start = end + 1;
    }
}

void FilePath::appendPath(const FilePath& other)
{
    components_.insert(components_.end(), other.components_.begin(), other.components_.end());
}

std::string FilePath::toString(int count) const
{
    size_t n = components_.size();
    if (count >= 0)
        n = std::min(n, size_t(std::max(count, 1)));
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            text += '\\';
        text += components_[i];
    }
    return text;
}

void FilePath::removeExtension()
{
    if (components_.empty())
        return;
    std::string& name = components_.back();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return;
    // Logged before the cut, so the message still shows the full path. A name such as .cfg becomes
    // an empty component that stays in the list.
    if (dot == 0)
        Log::error("FILEPATH [%s] DELETED TO NULL", toString().c_str());
    name.erase(dot);
}

void FilePath::setExtension(std::string_view ext)
{
    if (components_.empty())
        return;
    removeExtension();
    std::string& name = components_.back();
    // The inner min keeps the unsigned subtraction from wrapping. A name of 125 characters has
    // room for just two characters of .png.
    name.append(ext.substr(0, kMaxComponent - std::min(name.size(), kMaxComponent)));
}

void FilePath::setLast(std::string_view text)
{
    if (!components_.empty())
        components_.back() = std::string(text.substr(0, kMaxComponent));
}

void FilePath::removeLast()
{
    if (!components_.empty())
        components_.pop_back();
}

} // namespace qm
