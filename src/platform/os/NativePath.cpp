/*
 * Converts paths between the engine's form and the native one. toNativePath walks the components
 * from left to right and looks each one up in the folder resolved so far, so one lookup's result
 * is the folder of the next. fromNativePath only converts text and does not touch the file system.
 */
#include "platform/os/NativePath.h"

#include "platform/os/Cp1251.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace qm::os {
namespace {

bool isDrive(std::string_view part)
{
    return part.size() == 2 && part[1] == ':';
}

bool equalsFolded(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (cp1251ToLower(static_cast<unsigned char>(a[i])) != cp1251ToLower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name in folder that matches component (Windows-1251) ignoring case, or the
// component itself in UTF-8 when nothing matches.
std::string resolveComponent(const std::string& folder, std::string_view component)
{
    std::string exact = cp1251ToUtf8(component);
    struct stat st;
    // The exact spelling wins over names that differ in case, and a hit saves reading the folder.
    if (::stat((folder + exact).c_str(), &st) == 0)
        return exact;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!dir)
        return exact;
    while (const dirent* entry = ::readdir(dir.get())) {
        // If several names differ only in case, the first one readdir returns is taken.
        if (equalsFolded(utf8ToCp1251(entry->d_name), component))
            return entry->d_name;
    }
    return exact;
}

} // namespace

std::string toNativePath(std::string_view enginePath)
{
    std::string native;
    size_t start = 0;
    bool first = true;
    // An empty path still runs once, with an empty part, and gives an empty result. "c:\a\b"
    // builds "/", "/a/", "/a/b/", and the last slash is cut at the end.
    while (start <= enginePath.size()) {
        size_t end = enginePath.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = enginePath.size();
        const std::string_view part = enginePath.substr(start, end - start);
        start = end + 1;
        // Any drive letter stands for the root, as does a leading separator. The test on end keeps
        // an empty path from becoming "/".
        if (first && (isDrive(part) || (part.empty() && end < enginePath.size()))) {
            native.push_back('/'); // still empty: the root comes first
            first = false;
            continue;
        }
        first = false;
        if (part.empty() || part == ".")
            continue;
        // Kept as text rather than folded into the component before it, so the file system
        // resolves it, links included.
        if (part == "..") {
            native += "../";
            continue;
        }
        native += resolveComponent(native, part);
        native += '/';
    }
    if (native.size() > 1 && native.back() == '/')
        native.pop_back();
    return native;
}

std::string fromNativePath(std::string_view nativePath)
{
    std::string engine;
    if (!nativePath.empty() && nativePath.front() == '/')
        engine = std::string(kRootDrive);
    std::string converted = utf8ToCp1251(nativePath);
    size_t start = 0;
    while (start < converted.size()) {
        size_t end = converted.find('/', start);
        if (end == std::string::npos)
            end = converted.size();
        // Empty components are skipped: "/home//a" becomes "c:\home\a", and "/" alone becomes
        // "c:".
        if (end > start) {
            if (!engine.empty())
                engine += '\\';
            engine.append(converted, start, end - start);
        }
        start = end + 1;
    }
    return engine;
}

} // namespace qm::os
