#pragma once

#include <cstdint>

namespace qm {

class IniFile;

// The path-finding settings (section "pathfind"), process-wide.
struct PathFindSettings {
    int32_t details = 5;
    float weightCoeff = 0.97f;
    int32_t weightLength = 5;
    int32_t lockLookup = 3;
    int32_t eyeLookup = 5;
    int32_t headLookup = 15;
    int32_t obstaclesLookup = 0;
};

// Where every grid reads its settings when it is constructed; none gives the defaults.
void setPathFindConfig(IniFile* config);
// Missing or empty keys take their default; a negative value, or a detail count or kernel
// length below 1, takes the default with a warning naming the key.
PathFindSettings readPathFindSettings();

} // namespace qm
