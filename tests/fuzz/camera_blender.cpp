// The camera blender stack's save form: a stack that reads writes, reads into another
// camera's stack and writes the same bytes again, and survives frames of playback.
#include <cstdint>

#include "CameraWorld.h"
#include "FuzzSupport.h"
#include "core/time/FrameTimeStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog log;
    qm::fuzz::CameraWorld world;
    qm::CameraBlenderStack& blender = world.camera.blender();
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (blender.read(in) < 0)
        return 0;
    qm::fuzz::requireRoundTrip(
        "camera_blender", [&](qm::MemoryStream& out) { return blender.write(out) >= 0; },
        [&](qm::MemoryStream& written, qm::MemoryStream& out) {
            qm::SceneCamera again(world.scene, "");
            return again.blender().read(written) >= 0 && again.blender().write(out) >= 0;
        });
    qm::FrameTimeStep step;
    step.real.step = 0.25;
    for (int i = 0; i < 4 && blender.playing(); ++i) {
        step.real.time += step.real.step;
        qm::Pose pose;
        blender.update(step, pose);
    }
    blender.stop();
    return 0;
}
