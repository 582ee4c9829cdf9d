// The camera blender stack's save form: a stack that reads must write again and survive
// frames of playback.
#include <cstdint>
#include <cstdlib>

#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::ObjectRepository repository;
        qm::ObjectRepository::setCurrent(&repository);
        {
            qm::Scene scene("island");
            qm::SceneCamera camera(scene, "");
            qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
            if (camera.blender().read(in) >= 0) {
                qm::MemoryStream out;
                if (camera.blender().write(out) < 0)
                    std::abort();
                qm::FrameTimeStep step;
                step.real.step = 0.25;
                for (int i = 0; i < 4 && camera.blender().playing(); ++i) {
                    step.real.time += step.real.step;
                    qm::Pose pose;
                    camera.blender().update(step, pose);
                }
                camera.blender().stop();
            }
        }
        qm::ObjectRepository::setCurrent(nullptr);
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
