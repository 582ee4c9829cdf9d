/*
 * Builds movement targets from their type number and moves them to and from a stream. The saved
 * form is the four-byte type followed by whatever fields the concrete target writes, so the type
 * read first decides which class reads the rest.
 */
#include "control/ControllerTarget.h"

#include "control/ControllerTargetFollow.h"
#include "control/ControllerTargetPose.h"
#include "control/ControllerTargetWaypoint.h"
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

std::unique_ptr<ControllerTarget> createControllerTarget(uint32_t type)
{
    switch (type) {
    case ControllerTarget::NONE:
        return nullptr;
    case ControllerTarget::WAYPOINT:
        return std::make_unique<ControllerTarget_WAYPOINT>();
    case ControllerTarget::WORLD:
        return std::make_unique<ControllerTarget_WORLD>();
    case ControllerTarget::LOCAL:
        return std::make_unique<ControllerTarget_LOCAL>();
    case ControllerTarget::FOLLOW:
        return std::make_unique<ControllerTarget_FOLLOW>();
    default:
        Log::error("Can't create INVALID controller type %i", int32_t(type));
        return nullptr;
    }
}

// The result is the total size or a negative failure: a follow target gives 4 + 12 = 16, no target
// just 4 for the type 0.
int32_t writeControllerTarget(const ControllerTarget* target, DataStream& stream)
{
    StreamWriter out(stream);
    out.u32(target ? target->getType() : 0u);
    if (!out.ok() || !target)
        return out.result();
    const int32_t own = target->write(stream);
    return own < 0 ? own : out.result() + own;
}

int32_t readControllerTarget(DataStream& stream, std::unique_ptr<ControllerTarget>& out)
{
    // Dropping the old target first means that a failed read leaves none instead of a stale one.
    out.reset();
    StreamReader in(stream);
    const uint32_t type = in.u32();
    if (in.failed())
        return -1;
    std::unique_ptr<ControllerTarget> target = createControllerTarget(type);
    if (!target)
        return 4;
    const int32_t own = target->read(stream);
    if (own < 0)
        return own;
    // Handed over only once its fields were read, so the caller never receives a half-filled
    // target.
    out = std::move(target);
    return 4 + own;
}

} // namespace qm
