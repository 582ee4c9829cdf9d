// The saved state of a character's controller with its mover, read for a model: a state that
// reads writes the same form again, reads back to itself and then steps a few frames
// without a scene.
#include "ModelStateWorld.h"
#include "control/Character.h"
#include "control/CharacterAnimator.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    static qm::fuzz::ModelStateWorld world;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        std::unique_ptr<qm::Model> model = world.model("box");
        qm::Character controller(*model);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        const int32_t read = controller.read(in);
        if (read >= 0) {
            qm::MemoryStream out(true);
            const int32_t written = controller.write(out);
            if (written < 0)
                std::abort();
            qm::Character again(*model);
            qm::MemoryStream back(out.data(), written);
            qm::MemoryStream check(true);
            if (again.read(back) != written || again.write(check) != written ||
                std::memcmp(check.data(), out.data(), size_t(written)) != 0)
                std::abort();
            qm::FrameTimeStep step;
            controller.moveForward(true);
            for (int i = 1; i <= 3; ++i) {
                step.game.time = i * 0.25;
                step.game.step = 0.25;
                controller.animator().update(step);
            }
            controller.stop();
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    qm::Log::setCurrent(nullptr);
    return 0;
}
