#pragma once

namespace qm {

class EngineCore;
class KzGridData;
class Scene;

// The scene's walk grid ("grid_" + its name), loaded now when it can be; null otherwise.
KzGridData* sceneGridData(EngineCore& engine, const Scene& scene);

} // namespace qm
