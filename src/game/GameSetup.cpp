#include "game/GameSetup.h"

#include "core/config/IniFile.h"

namespace qm {

void GameSetup::init(IniFile& config, std::string_view setupIniPath)
{
    // The reload the options ask for is performed at once.
    config.reloadPending = false;
    config.read(setupIniPath, false);
    config.savePending = false;
}

} // namespace qm
