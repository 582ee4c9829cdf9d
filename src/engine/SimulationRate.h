#pragma once

namespace qm {

class IniFile;

// The minimum simulation rate, read once at start from game/min_simulation_fps.
// The stored value is kept as read; the floor of 10 applies at use.
float minSimulationFps();
void readMinSimulationFps(IniFile& config);
// Tests only.
void setMinSimulationFps(float fps);

// The fixed sub-step limit: 1 / max(min_simulation_fps, 10) seconds (10 when the value
// does not compare).
double simulationStepLimit(float fps);

} // namespace qm
