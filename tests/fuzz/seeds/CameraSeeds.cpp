// Seeds of the scene camera's save-game record: a fresh camera and one with the crazy effect.
#include "Seeds.h"
#include "camera/SceneCamera.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

namespace qm::fuzz {

void writeCameraSeeds(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        Scene scene("island");
        SceneCamera camera(scene, "main");
        MemoryStream plain;
        camera.write(plain);
        seeds.put("scene_camera", "fresh", bytesOf(plain));
        camera.setEffect("crazy");
        camera.update(FrameTimeStep{});
        MemoryStream crazy;
        camera.write(crazy);
        seeds.put("scene_camera", "crazy", bytesOf(crazy));
    }
    ObjectRepository::setCurrent(nullptr);
}

} // namespace qm::fuzz
