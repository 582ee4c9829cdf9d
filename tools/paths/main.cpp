// Prints the path table for a given executable path:
//   qm-paths <executable> [application-data folder]
// Paths may be native ("/home/u/game/bin/game") or engine paths ("c:\home\u\...").
// Without a second argument the user's application-data folder is used (not created).
#include "core/paths/AppPaths.h"
#include "platform/os/NativePath.h"
#include "platform/os/SystemFolders.h"

#include <cstdio>
#include <string>

namespace {

std::string enginePath(const std::string& text)
{
    return !text.empty() && text[0] == '/' ? qm::os::fromNativePath(text) : text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <executable> [application-data folder]\n", argv[0]);
        return 2;
    }
    const std::string appData = argc == 3 ? enginePath(argv[2]) : qm::os::applicationDataFolder(false);
    qm::AppPaths paths;
    const int mode = paths.setupFor(enginePath(argv[1]), appData);
    if (mode != qm::AppPaths::kLaunchMode) {
        std::fprintf(stderr, "no executable name in [%s]\n", argv[1]);
        return 1;
    }
    for (int i = 0; i < qm::AppPaths::kCount; ++i)
        std::printf("%3d %s\n", i, paths.get(i));
    return 0;
}
