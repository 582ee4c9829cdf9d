// Seeds of the repository's object section: a scene with children, a link and a free slot.
#include "Seeds.h"
#include "StandInObjects.h"
#include "core/math/Pose.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectRepository.h"

#include <mutex>

namespace qm::fuzz {

// Builds a small object tree in a temporary repository, saves it and tears it down. The repository
// has to be current before the first object is made, as the constructors are not handed one. The
// objects left on the heap are given up to releaseAll after the write.
void writeObjectSeeds(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    auto* scene = new StandIn(GO_SCENE, "island", 0);
    auto* hero = new StandIn(GO_MODEL, "hero", scene->id());
    auto* gone = new StandIn(GO_SPRITE, "gone", scene->id());
    auto* lamp = new StandIn(GO_LIGHT, "lamp", scene->id());
    new StandIn(GO_SOUND, "waves", scene->id());
    // Deleted only after lamp and waves exist, so neither can take over its slot.
    delete gone;
    lamp->link().set("hand", hero, Pose{});
    MemoryStream out;
    if (repository.write(out) < 0)
        seeds.fail("object section");
    seeds.put("object_section", "island", bytesOf(out));
    std::recursive_mutex soundLock;
    repository.releaseAll(soundLock);
    ObjectRepository::setCurrent(nullptr);
}

} // namespace qm::fuzz
