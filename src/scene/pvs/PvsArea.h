#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/volume/IntersectionOBBox.h"
#include "scene/pvs/PvsObjectReference.h"

namespace qm {

class ScenePvs;

// One potentially visible area: the boxes that make it up, the objects never placed in
// it, the objects hidden while the camera is inside, and the portals leading out.
struct PvsArea {
    explicit PvsArea(ScenePvs* owner) : owner(owner) {}

    ScenePvs* owner;
    std::string name;
    std::vector<std::unique_ptr<IntersectionOBBox>> boxes;
    std::vector<PvsObjectReference> excluded;
    std::vector<PvsObjectReference> hiddenInside;
    std::vector<int32_t> portals;
};

// An opening between two areas, optionally opened by a door model.
struct PvsPortal {
    struct Side {
        int32_t area = -1;
        std::vector<int32_t> indices; // stored, copied and saved only
    };

    explicit PvsPortal(ScenePvs* owner) : owner(owner) {}

    ScenePvs* owner;
    std::string name;
    IntersectionOBBox box;
    PvsObjectReference door;
    Side sides[2];
    Vector3 point;
    std::vector<int32_t> blockedPortals;
    std::vector<int32_t> blockedAreas;
};

// One registered model or particle system and the areas of each of its elements.
struct PvsRegistration {
    struct Element {
        std::vector<int32_t> areas;
        bool visible = false;
    };

    uint32_t handle = 0;
    std::vector<Element> elements;
    std::vector<int32_t> hideIn;
    std::vector<int32_t> showIn;
};

} // namespace qm
