// Camera command texts: whatever compiles must write and read back as the same list, and
// play on a camera without upsetting it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "camera/CameraCommandList.h"
#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

// Compiles the input as command text, sends the list through its stream form and plays the
// original list on a camera in a fresh scene. Text that does not compile skips to the teardown.
// The log and repository are current throughout.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    {
        qm::ObjectRepository repository;
        qm::ObjectRepository::setCurrent(&repository);
        {
            // This scope destroys the list, scene and camera while the repository is still current
            // and alive.
            qm::CameraCommandList list;
            if (list.compile(std::string_view(reinterpret_cast<const char*>(data), size))) {
                qm::MemoryStream out;
                const int32_t written = list.write(out);
                qm::MemoryStream in(out.data(), out.size());
                qm::CameraCommandList back;
                // The copy must consume all bytes written and hold as many commands; the commands
                // themselves are not compared.
                if (written < 0 || back.read(in) != written || back.count() != list.count())
                    std::abort();
                qm::Scene scene("island");
                qm::SceneCamera camera(scene, "");
                camera.blender().play(list, 0.0);
                qm::FrameTimeStep step;
                step.real.step = 0.25;
                // At most four steps of 0.25 are played, 1.0 in all, so a longer list is still
                // playing when stop() is called.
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
