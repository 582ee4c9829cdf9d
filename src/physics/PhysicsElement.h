#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

namespace phys {
class Actor;
class Controller;
} // namespace phys

// One rigit of a physics model made real: an SDK actor, or a character controller.
struct PhysicsElement {
    enum Flag : uint32_t {
        BUSY = 0x1,
        STATIC = 0x2,
        BONE_KINEMATIC = 0x10,
        BONE_DYNAMIC = 0x20,
        MASTER = 0x40,
        SLAVE = 0x80,
        CREATED = 0x100,
        CONTROLLER = 0x200,
        NPC = 0x400,
        ON_GROUND = 0x800,
        KINEMATIC_MOVES = 0x1000,
        MARKS_PATH_GRID = 0x2000,
        POSE_REFRESH = 0x100000,
    };
    // Flags, pending move and a 32-bit placeholder of the SDK pointer.
    static constexpr int32_t kStoredSize = 20;

    uint32_t flags = 0;
    Vector3 pendingMove;
    phys::Actor* actor = nullptr;
    phys::Controller* controller = nullptr;

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    bool hasSdkObject() const { return actor || controller; }
    // The actor of the element, for a controller the controller's own.
    phys::Actor* bodyActor() const;
};

} // namespace qm
