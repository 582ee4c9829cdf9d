#include "engine/EngineCore.h"

int main(int argc, char** argv)
{
    (void)argc;
    qm::StartArguments arguments;
    arguments.commandLine = argv[0];
    arguments.showCommand = 1; // shown normally
    return qm::EngineCore::instance().start(arguments);
}
