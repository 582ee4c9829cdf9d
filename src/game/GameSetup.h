#pragma once

#include <string_view>

namespace qm {

class IniFile;

// The game options. Seam: no options yet; initialising reads setup.ini, unlocked.
class GameSetup {
public:
    // Resets the options, reads setup.ini unlocked (what game.ini locked stays), reads
    // the options, keeps a copy and applies them. Clears the configuration's save flag.
    void init(IniFile& config, std::string_view setupIniPath);
};

} // namespace qm
