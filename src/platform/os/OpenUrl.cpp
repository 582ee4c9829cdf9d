/*
 * Checks a web address, then passes it to the replacement starter if one is set, else to xdg-open.
 * For xdg-open a forked child spawns the program and reports through its exit status whether the
 * spawn worked.
 */
#include "platform/os/OpenUrl.h"

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qm::os {

namespace {

UrlOpener& opener()
{
    static UrlOpener current;
    return current;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The browser is a grandchild: the child that starts it is reaped at once, so no zombie
// is left and the browser is never waited for.
bool startBrowser(const std::string& address)
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        pid_t browser = 0;
        char program[] = "xdg-open";
        char* arguments[] = {program, const_cast<char*>(address.c_str()), nullptr};
        const int started = posix_spawnp(&browser, program, nullptr, nullptr, arguments, environ);
        // _exit skips the exit handlers and the flushing of stdio buffers, which the child has as
        // copies of the parent's.
        _exit(started == 0 ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // True means that xdg-open was started, not that a page was shown.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool isWebAddress(const std::string& address)
{
    if (!startsWith(address, "http://") && !startsWith(address, "https://"))
        return false;
    // The unsigned type keeps bytes from 0x80 up from comparing as negative, so UTF-8 text in an
    // address passes.
    for (const unsigned char c : address)
        if (c < 0x21 || c == 0x7f)
            return false;
    return true;
}

bool openUrl(const std::string& address)
{
    if (!isWebAddress(address))
        return false;
    // An empty function selects startBrowser, so setting an empty opener brings the default back.
    return opener() ? opener()(address) : startBrowser(address);
}

void setUrlOpener(UrlOpener opener_)
{
    opener() = std::move(opener_);
}

} // namespace qm::os
