/*
 * Keeps one global copy of the movie settings; a missing entry gives a one-second fade and a
 * tolerance of five frames.
 */
#include "audio/MovieSettings.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

MovieSettings g_movie;

} // namespace

const MovieSettings& movieSettings()
{
    return g_movie;
}

void readMovieSettings(IniFile& config)
{
    IniCategory& movie = config.category("movie");
    g_movie.soundFadeInTime = movie.variable("sound_fadein_time").getFloat(1.0f);
    g_movie.soundSyncTimeEpsilon = movie.variable("sound_sync_time_epsilon").getFloat(5.0f);
}

} // namespace qm
