// A physics snapshot restored into a small world (a crate, a character's capsule and a
// trigger): every object it makes is handed back to what its user data names, or refused;
// the world then steps. The world is built once and built again only after an input that
// reached it: one the restore refuses at its checks leaves it as it was.
#include "PhysicsRestoreWorld.h"
#include "core/stream/StreamReader.h"
#include "core/time/FrameTimeStep.h"
#include "platform/physics/Snapshot.h"

#include <cstddef>
#include <cstdint>

namespace {

// Whether the restore gets past its checks of the bytes to the world (as loadState reads them).
bool reachesWorld(const uint8_t* data, size_t size)
{
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::StreamReader reader(in);
    const uint32_t length = reader.count(1);
    if (reader.failed())
        return false;
    if (length == 0)
        return true;
    qm::phys::SnapshotCollection collection;
    return length <= size - 4 && qm::phys::loadSnapshot({data + 4, length}, collection) &&
           qm::phys::snapshotBuildable(collection);
}

// Left to the end of the run: the shared package files it uses go at exit.
qm::fuzz::PhysicsRestoreWorld* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    qm::fuzz::QuietLog quiet;
    if (!world)
        world = new qm::fuzz::PhysicsRestoreWorld;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    const bool reaches = reachesWorld(data, size);
    world->system->loadState(in);
    if (!reaches)
        return 0;
    qm::FrameTimeStep step;
    step.game.step = 0.0125;
    for (int i = 0; i < 3; ++i) {
        for (uint32_t id : world->scene->models())
            if (auto* model = static_cast<qm::PhysicsModel*>(world->objects.find(int32_t(id))))
                model->updateController(step);
        world->scene->simulate(step);
        world->scene->fetchResults();
    }
    delete world;
    world = nullptr;
    return 0;
}
