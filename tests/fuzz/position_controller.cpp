// The saved state of a position controller, read for a model: a state that reads steers the
// model, writes again and reads back to the same bytes.
#include "ModelStateWorld.h"
#include "control/PositionController.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Steps one controller through read, write and play, with the byte count from the first read as
// the yardstick: the first write, the second controller's read and its write must each return that
// count, or the run aborts. The second output is compared with the first output, not with the
// input, so the input's own bytes may differ from both. Refused input ends the run quietly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    // Built on the first input that gets here and kept for later ones, while the repository is new
    // for each input.
    static qm::fuzz::ModelStateWorld world;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        // The inner block destroys the controllers before their model, and both before the
        // repository stops being current.
        std::unique_ptr<qm::Model> model = world.model("box");
        qm::PositionController controller(*model);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        const int32_t read = controller.read(in);
        if (read >= 0) {
            qm::MemoryStream out(true);
            if (controller.write(out) != read)
                std::abort();
            qm::PositionController again(*model);
            qm::MemoryStream back(out.data(), read);
            qm::MemoryStream check(true);
            if (again.read(back) != read || again.write(check) != read ||
                std::memcmp(check.data(), out.data(), size_t(read)) != 0)
                std::abort();
            qm::FrameTimeStep step;
            controller.moveLeft(true);
            for (int i = 1; i <= 3; ++i) {
                // Game time runs 0.25, 0.5, 0.75, in keeping with the fixed step of 0.25.
                step.game.time = i * 0.25;
                step.game.step = 0.25;
                controller.update(step);
            }
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    qm::Log::setCurrent(nullptr);
    return 0;
}
