// Seeds of the scene camera's save-game record (a fresh camera and one with the crazy
// effect), of camera command texts and lists, and of the playback and automatic cameras.
#include "Seeds.h"
#include "camera/CameraCommandList.h"
#include "camera/SceneCamera.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

#include <iterator>
#include <string>

namespace qm::fuzz {

// Takes one scene camera through a series of states and stores a snapshot after each: fresh, with
// an effect, playing a command list, and after its controllers have updated. The camera is not
// reset in between, so a later snapshot is taken from an object that has been through the earlier
// steps. The scene and camera live in an inner block so that they are gone before the repository
// stops being current.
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
        // One update with a default time step runs between setting the effect and writing, so the
        // record shows the camera after a frame with the effect.
        camera.update(FrameTimeStep{});
        MemoryStream crazy;
        camera.write(crazy);
        seeds.put("scene_camera", "crazy", bytesOf(crazy));

        const char* const texts[] = {"1.5 [2 hall_cam *hero r 30,10 z 50]",
                                     "b0.5:2 [1 !.current @300 t 15 p 10,20 $x 5,2 $y] [link *hero:head]",
                                     "[0.5 current *spot:150 @lamp:arm]"};
        CameraCommandList all;
        // Each text serves twice: as a seed of its own, shots0 to shots2, and as input to the list
        // written below.
        for (size_t i = 0; i < std::size(texts); ++i) {
            seeds.put("camera_commands", "shots" + std::to_string(i), std::string_view(texts[i]));
            all.compile(texts[i]);
        }
        MemoryStream list;
        all.write(list);
        seeds.put("camera_list", "three", bytesOf(list));

        CameraCommandList shots;
        shots.compile("0.5 [1 current r 20] b1 [2 .current z 100]");
        camera.blender().play(shots, 0.0);
        FrameTimeStep step;
        for (double t : {0.25, 1.5, 1.75}) {
            // The step must be worked out before the time is overwritten, or it would be zero.
            // After the first frame the steps are 1.25 (1.5 - 0.25) and 0.25 (1.75 - 1.5).
            step.real.step = t - step.real.time;
            step.real.time = t;
            Pose pose;
            camera.blender().update(step, pose);
        }
        MemoryStream blender;
        camera.blender().write(blender);
        seeds.put("camera_blender", "cut", bytesOf(blender));
        // Stopped only after the write, so the seed holds the blender as the three updates left
        // it.
        camera.blender().stop();

        Pose pose;
        camera.controllers().update(pose, 1.0);
        MemoryStream controllers;
        camera.controllers().write(controllers);
        seeds.put("camera_controllers", "flyer", bytesOf(controllers));
    }
    ObjectRepository::setCurrent(nullptr);
}

} // namespace qm::fuzz
