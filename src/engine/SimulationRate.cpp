/*
 * Keeps the minimum simulation rate for the whole process and turns a rate into a step length: 60
 * gives 1/60 s, while 5 is raised to 10 and gives 0.1 s.
 */
#include "engine/SimulationRate.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

float g_minSimulationFps = 60.0f;

} // namespace

float minSimulationFps()
{
    return g_minSimulationFps;
}

void setMinSimulationFps(float fps)
{
    g_minSimulationFps = fps;
}

void readMinSimulationFps(IniFile& config)
{
    g_minSimulationFps = config.category("game").variable("min_simulation_fps").getFloat(60.0f);
}

double simulationStepLimit(float fps)
{
    const double rate = fps > 10.0f ? double(fps) : 10.0;
    return 1.0 / rate;
}

} // namespace qm
