// Seeds of the scene's save-game block: a scene without data holding one timer and a zone.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectRepository.h"
#include "scene/Scene.h"

namespace qm::fuzz {

void writeSceneSeeds(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        Scene scene("island");
        scene.timers().create("waves", 2.0);
        scene.setAmbientZone("beach");
        MemoryStream out;
        if (scene.writeState(out) < 0)
            seeds.fail("scene block");
        seeds.put("scene_block", "island", bytesOf(out));
        scene.release();
    }
    ObjectRepository::setCurrent(nullptr);
}

} // namespace qm::fuzz
