// A physics snapshot restored into a small world (a crate, a character's capsule and a
// trigger): every object it makes is handed back to what its user data names, or refused;
// the world then steps and is torn down.
#include "PhysicsRestoreWorld.h"
#include "core/time/FrameTimeStep.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    qm::fuzz::QuietLog quiet;
    qm::fuzz::PhysicsRestoreWorld world;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    world.system->loadState(in);
    qm::FrameTimeStep step;
    step.game.step = 0.0125;
    for (int i = 0; i < 3; ++i) {
        for (uint32_t id : world.scene->models())
            if (auto* model = static_cast<qm::PhysicsModel*>(world.objects.find(int32_t(id))))
                model->updateController(step);
        world.scene->simulate(step);
        world.scene->fetchResults();
    }
    return 0;
}
