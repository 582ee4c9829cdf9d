// The automatic cameras' save form: a set that reads writes, reads into another camera's set
// and writes the same bytes again, and gives a pose.
#include <cstdint>

#include "CameraWorld.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog log;
    qm::fuzz::CameraWorld world;
    qm::CameraControllerSet& controllers = world.camera.controllers();
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (controllers.read(in) < 0)
        return 0;
    qm::fuzz::requireRoundTrip(
        "camera_controllers", [&](qm::MemoryStream& out) { return controllers.write(out) >= 0; },
        [&](qm::MemoryStream& written, qm::MemoryStream& out) {
            qm::SceneCamera again(world.scene, "");
            return again.controllers().read(written) >= 0 && again.controllers().write(out) >= 0;
        });
    qm::Pose pose;
    controllers.update(pose, 1.0);
    controllers.update(pose, 1.5);
    return 0;
}
