#pragma once

#include "scene/light/SceneLightArea.h"

#include <memory>
#include <vector>

namespace qm {

class DataStream;
class Intersection;
class Scene;

// The light sets a scene chooses from: a default per light mode, and per light area (a
// trigger waypoint's box) or camera screen. Modes 0..3; 5 stands for the sky's mode.
class SceneLightSets {
public:
    static constexpr int32_t kCurrentMode = 5;

    explicit SceneLightSets(Scene& owner) : owner_(owner) {}

    // The scene name + "_default" for all four modes; false when one is missing.
    bool initialize();
    bool setDefault(const char* name, int32_t mode);
    bool setCamera(int32_t mode, const char* name, const char* camera);
    bool setArea(int32_t mode, const char* name, const char* waypoint, const Pose& pose, const Vector3& extents);
    // The screen's entry in the 2d camera mode, else the first area the volume meets,
    // else the default.
    LightSet* choose(const Intersection& volume, int32_t mode) const;
    LightSet* defaultSet(int32_t mode) const;
    // Moves every area box to its trigger waypoint's current pose.
    void refreshAreaVolumes();
    // Looks every set up again by name: true when all are found.
    bool reload();
    void release();

    int32_t writeState(DataStream& stream) const;
    int32_t readState(DataStream& stream);

    size_t areaCount() const { return areas_.size(); }
    const SceneLightArea& area(size_t index) const { return *areas_[index]; }
    const SceneLightChoice& defaults() const { return defaults_; }

private:
    int32_t resolveMode(int32_t mode) const;
    SceneLightArea& entry(const char* name);
    bool store(SceneLightChoice& choice, int32_t mode, const char* name);
    LightSet* take(const SceneLightArea& area, int32_t mode) const;

    Scene& owner_;
    SceneLightChoice defaults_;
    std::vector<std::unique_ptr<SceneLightArea>> areas_;
};

} // namespace qm
