#include "core/file/Directories.h"

#include "platform/os/FileSystem.h"

#include <string>
#include <vector>

namespace qm {

bool createDirectoriesForFile(std::string_view path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else if (c != '"') {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    if (parts.size() < 2)
        return false;
    const bool rooted = !path.empty() && (path[0] == '\\' || path[0] == '/');
    std::string folder = rooted ? "\\" : "";
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        folder += parts[i];
        if (!os::isDirectory(folder) && !os::createDirectory(folder))
            return false;
        folder += '\\';
    }
    return true;
}

} // namespace qm
