/*
 * Finds the user's data folder and the program's own path, and creates missing folders.
 * nativeDataFolder gives a native path, while applicationDataFolder and executablePath convert
 * theirs to the engine's form. An empty string means that no usable path was found.
 */
#include "platform/os/SystemFolders.h"

#include "platform/os/NativePath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace qm::os {
namespace {

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    // Without an absolute HOME, the user database supplies the folder.
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir && *user->pw_dir == '/' ? user->pw_dir : "";
}

} // namespace

std::string nativeDataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') // relative values are invalid and ignored
        return xdg;
    const std::string home = homeFolder();
    return home.empty() ? "" : home + "/.local/share";
}

namespace {

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool createFolders(const std::string& path)
{
    // The search starts after the root slash. "/a/b" makes "/a" first, then "/a/b" when no slash
    // is left.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // The second check accepts a folder that another process made between the first check and
        // mkdir.
        if (!isFolder(part) && ::mkdir(part.c_str(), 0700) != 0 && !isFolder(part))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

std::string executablePath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a full buffer is refused. It adds no
    // terminator either, hence the explicit length below.
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return {};
    return fromNativePath(std::string_view(buffer, size_t(n)));
}

std::string applicationDataFolder(bool create)
{
    const std::string native = nativeDataFolder();
    if (native.empty())
        return {};
    if (!isFolder(native) && (!create || !createFolders(native)))
        return {};
    return fromNativePath(native);
}

} // namespace qm::os
