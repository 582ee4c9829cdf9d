#pragma once

#include <string>

namespace qm {

class IniFile;

// The movie settings read at start (section "movie").
struct MovieSettings {
    float soundFadeInTime = 1.0f; // seconds
    float soundSyncTimeEpsilon = 5.0f; // frames
};
const MovieSettings& movieSettings();
void readMovieSettings(IniFile& config);

} // namespace qm
