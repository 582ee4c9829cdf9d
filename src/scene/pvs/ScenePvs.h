#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/pvs/PvsArea.h"

namespace qm {

class CameraVisibility;
class DataStream;
class GameObject;

// A scene's division into areas joined by portals, and the objects registered in it.
// The block is stored at the end of the scene data and at the start of the scene's
// save-game state; indices it holds are checked against its areas and portals.
class ScenePvs {
public:
    ScenePvs() = default;
    ScenePvs(const ScenePvs&) = delete;
    ScenePvs& operator=(const ScenePvs&) = delete;

    // Reads the block into empty arrays: bytes read or a negative result.
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;
    // A deep copy of the template's areas and portals; registrations are not copied.
    void copyFrom(const ScenePvs& source);
    // The save-game form: the block, then the registration slots.
    int32_t writeState(DataStream& stream) const;
    int32_t readState(DataStream& stream);
    void release();

    // Registers a model or particle system and tests it against every area; logged and
    // false for a second registration or another kind.
    bool registerObject(GameObject& object);
    void unregisterObject(GameObject& object);
    // Tests a registered object against every area (after it moved); true when in any.
    bool updateObject(GameObject& object);
    // Tests registration `index` against area `area`; true when an element overlaps it.
    bool updateObjectInArea(int32_t index, int32_t area);
    // Open unless its door is a live registered model that stopped animating.
    bool isPortalOpen(int32_t portal) const;
    // Sets the record's element flags for what the camera sees.
    void applyCameraVisibility(PvsRegistration& record, const CameraVisibility& camera) const;
    // False for an unknown registration or element.
    bool elementVisible(int32_t index, int32_t element) const;

    std::vector<std::unique_ptr<PvsArea>> areas;
    std::vector<std::unique_ptr<PvsPortal>> portals;
    // Empty slots are kept: indices are never reused while the scene lives.
    std::vector<std::unique_ptr<PvsRegistration>> objects;

private:
    bool indicesValid() const;
    bool registrationValid(const PvsRegistration& record) const;
};

} // namespace qm
