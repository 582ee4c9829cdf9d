// The automatic cameras' save form: a set that reads must write again and give a pose.
#include <cstdint>
#include <cstdlib>

#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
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
            if (camera.controllers().read(in) >= 0) {
                qm::MemoryStream out;
                if (camera.controllers().write(out) < 0)
                    std::abort();
                qm::Pose pose;
                camera.controllers().update(pose, 1.0);
                camera.controllers().update(pose, 1.5);
            }
        }
        qm::ObjectRepository::setCurrent(nullptr);
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
