// A scene camera's save-game record: a record that reads writes, reads into another camera
// and writes the same bytes again, and survives an update and the projections that use
// what it read.
#include <cstdint>

#include "CameraWorld.h"
#include "FuzzSupport.h"
#include "core/time/FrameTimeStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog log;
    qm::fuzz::CameraWorld world;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (world.camera.read(in) < 0)
        return 0;
    qm::fuzz::requireRoundTrip(
        "scene_camera", [&](qm::MemoryStream& out) { return world.camera.write(out) >= 0; },
        [&](qm::MemoryStream& written, qm::MemoryStream& out) {
            qm::SceneCamera again(world.scene, "");
            return again.read(written) >= 0 && again.write(out) >= 0;
        });
    world.camera.update(qm::FrameTimeStep{});
    world.camera.projectToScreen({1.0f, 2.0f, 3.0f});
    return 0;
}
