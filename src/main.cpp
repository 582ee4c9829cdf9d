#include "engine/EngineCore.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
    (void)argc;
#ifdef __GLIBC__
    // Start-up allocates and frees many large blocks (inflated packages, surfaces): kept in the
    // heap instead of mapped and unmapped each time, their pages are faulted in once.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
    qm::StartArguments arguments;
    arguments.commandLine = argv[0];
    arguments.showCommand = 1; // shown normally
    return qm::EngineCore::instance().start(arguments);
}
