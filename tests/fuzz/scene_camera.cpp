// A scene camera's save-game record: a record that reads must write again and survive an
// update and the projections that use what it read.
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
            if (camera.read(in) >= 0) {
                qm::MemoryStream out;
                if (camera.write(out) < 0)
                    std::abort();
                camera.update(qm::FrameTimeStep{});
                camera.projectToScreen({1.0f, 2.0f, 3.0f});
            }
        }
        qm::ObjectRepository::setCurrent(nullptr);
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
