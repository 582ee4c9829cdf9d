// The saved state of a physics scene (timing, member ids, surface list): any bytes are read
// or refused within bounds, and a state that reads writes, reads into another scene and
// writes the same bytes again.
#include <cstdint>

#include "FuzzSupport.h"
#include "physics/PhysicsScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog log;
    qm::PhysicsScene scene("fuzz", nullptr);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (scene.readState(in) >= 0)
        qm::fuzz::requireRoundTrip(
            "physics_scene_state", [&](qm::MemoryStream& out) { return scene.writeState(out) >= 0; },
            [](qm::MemoryStream& written, qm::MemoryStream& out) {
                qm::PhysicsScene again("fuzz", nullptr);
                const bool ok = again.readState(written) >= 0 && again.writeState(out) >= 0;
                again.releaseSurfaces();
                return ok;
            });
    scene.releaseSurfaces();
    return 0;
}
