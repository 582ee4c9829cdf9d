// Saved controller targets: any bytes read as a target or are refused within bounds; a
// target that reads computes its goal without a scene and writes the bytes it read.
#include "FuzzSupport.h"
#include "control/ControllerTarget.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::MemoryStream in(static_cast<const void*>(data), std::int32_t(size));
    std::unique_ptr<qm::ControllerTarget> target;
    const std::int32_t read = qm::readControllerTarget(in, target);
    if (read < 0 || !target)
        return 0;
    qm::MemoryStream out(true);
    if (qm::writeControllerTarget(target.get(), out) != read || std::memcmp(out.data(), data, std::size_t(read)) != 0)
        std::abort();
    qm::FrameTimeStep step;
    step.game.step = 3.0;
    qm::Pose goal, own;
    bool running = false;
    for (int i = 0; i < 2; ++i)
        target->computeGoal(step, goal, own, own, i == 0);
    target->checkFollowDistance(own, running);
    target->aim(goal, own, true);
    return 0;
}
