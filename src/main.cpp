/*
 * Prepares the startup heap before the engine instance is first requested, then returns the
 * engine's start result as the exit code.
 */
#include "engine/EngineCore.h"
#include "platform/os/StartupHeap.h"

int main(int argc, char** argv)
{
    (void)argc;
    qm::os::StartupHeap::prepare();
    qm::StartArguments arguments;
    arguments.commandLine = argv[0];
    arguments.showCommand = 1; // shown normally
    return qm::EngineCore::instance().start(arguments);
}
